# Compiler settings shared by every target.
function(tovek_common_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TOVEK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TOVEK_SANITIZE OR TOVEK_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Engine code reads one stored record through several views and must compute floats exactly as
# written: no type-based alias assumptions, no fused multiply-add.
function(tovek_engine_flags target)
  tovek_common_flags(${target})
  target_compile_options(${target} PRIVATE -fno-strict-aliasing -ffp-contract=off)
endfunction()

# The fuzz targets' coverage feedback comes from the engine's own code only: the fakes and the
# writers around it would only add noise and time.
function(tovek_fuzz_coverage target)
  if(TOVEK_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
