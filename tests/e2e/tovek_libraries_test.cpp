// The libraries the program needs at exec, read from its dynamic section: SDL, FluidSynth and FFmpeg are
// opened when they are first used, so a start pays nothing for them (a headless run never opens SDL).
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kTovek = std::string(TOVEK_BINARY_DIR) + "/tovek";

// The DT_NEEDED names of a 64-bit little-endian ELF file; empty when it is none.
std::vector<std::string> NeededLibraries(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at = [&](uint64_t offset, uint64_t size) { return offset <= file.size() && size <= file.size() - offset; };
  Elf64_Ehdr eh;
  if (!at(0, sizeof eh)) return {};
  std::memcpy(&eh, file.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return {};
  std::vector<Elf64_Phdr> segments(eh.e_phnum);
  for (size_t i = 0; i < segments.size(); ++i) {
    const uint64_t offset = eh.e_phoff + i * sizeof(Elf64_Phdr);
    if (!at(offset, sizeof(Elf64_Phdr))) return {};
    std::memcpy(&segments[i], file.data() + offset, sizeof(Elf64_Phdr));
  }
  // An address of the loaded image as an offset into the file.
  auto fileOffset = [&](uint64_t address) -> uint64_t {
    for (const Elf64_Phdr& p : segments)
      if (p.p_type == PT_LOAD && address >= p.p_vaddr && address < p.p_vaddr + p.p_filesz)
        return address - p.p_vaddr + p.p_offset;
    return UINT64_MAX;
  };
  std::vector<Elf64_Dyn> entries;
  for (const Elf64_Phdr& p : segments) {
    if (p.p_type != PT_DYNAMIC || !at(p.p_offset, p.p_filesz)) continue;
    entries.resize(p.p_filesz / sizeof(Elf64_Dyn));
    std::memcpy(entries.data(), file.data() + p.p_offset, entries.size() * sizeof(Elf64_Dyn));
  }
  uint64_t strings = UINT64_MAX;
  for (const Elf64_Dyn& d : entries)
    if (d.d_tag == DT_STRTAB) strings = fileOffset(d.d_un.d_ptr);
  std::vector<std::string> needed;
  for (const Elf64_Dyn& d : entries) {
    if (d.d_tag != DT_NEEDED || strings == UINT64_MAX || !at(strings + d.d_un.d_val, 1)) continue;
    const char* name = file.data() + strings + d.d_un.d_val;
    needed.emplace_back(name, strnlen(name, file.size() - (strings + d.d_un.d_val)));
  }
  return needed;
}

TEST(TovekLibraries, TheProgramNeedsNeitherSdlNorFluidSynthNorFfmpegAtExec) {
  const std::vector<std::string> needed = NeededLibraries(kTovek);
  ASSERT_FALSE(needed.empty()) << "no libraries read from " << kTovek;
  bool libc = false;
  for (const std::string& name : needed) {
    libc = libc || name.rfind("libc.so", 0) == 0;
    for (const char* opened : {"libSDL2", "libfluidsynth", "libavformat", "libavcodec", "libswresample", "libavutil"})
      EXPECT_NE(name.rfind(opened, 0), 0u) << name << " is loaded at exec";
  }
  EXPECT_TRUE(libc) << "the reader missed libc among the needed libraries";
}

}  // namespace
