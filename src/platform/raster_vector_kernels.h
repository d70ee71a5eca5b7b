// The rasteriser's kernels that take a whole register of pixels at a time: point-sampled and bilinear
// texel fetch, and the write step. They compute exactly the integers of the one-pixel kernels in raster_spans.cpp
// (the same products, sums, clamps and roundings, field by field), so a pixel comes out the same
// whichever kernel drew it.
//
// Written once over the register operations of an instruction set and included by raster_spans.cpp
// once per instruction set, inside a namespace that defines TOVEK_VECTOR_TARGET (the functions'
// target attribute) and struct Ops (the register type R, its lane mask M, kLanes 32-bit lanes, and the
// operations used below). Hence no include guard.

// ---- The write step -------------------------------------------------------------------------------

// kLanes ARGB pixels as two registers of 16-bit fields: rb = 0x00RR00BB, ga = 0x00AA00GG per pixel.
struct Fields {
  Ops::R rb, ga;
};

TOVEK_VECTOR_TARGET inline Fields split(Ops::R argb) {
  const Ops::R m = Ops::set32(0x00FF00FF);
  return {Ops::and_(argb, m), Ops::and_(Ops::srl32<8>(argb), m)};
}

// round(x / 255) per 16-bit field, x <= 255 * 255: the one-pixel div255.
TOVEK_VECTOR_TARGET inline Ops::R div255(Ops::R x) {
  return Ops::mulhi16(Ops::add16(x, Ops::set16(128)), Ops::set16(257));
}

template <BlendFactor F>
TOVEK_VECTOR_TARGET inline Ops::R factorFields(Ops::R alpha2, Ops::R dest) {
  const Ops::R full = Ops::set32(0x00FF00FF);
  if constexpr (F == BlendFactor::one) return full;
  if constexpr (F == BlendFactor::srcAlpha) return alpha2;
  // 255 - v is v ^ 255 for fields of 0..255: a logical operation, which shares the field mask's register.
  if constexpr (F == BlendFactor::invSrcAlpha) return Ops::xor_(full, alpha2);
  if constexpr (F == BlendFactor::destColor) return dest;
  if constexpr (F == BlendFactor::invDestColor) return Ops::xor_(full, dest);
  return Ops::zero();
}

// blendChannel on every field.
template <BlendFactor S, BlendFactor D>
TOVEK_VECTOR_TARGET inline Ops::R blendFields(Ops::R s, Ops::R d, Ops::R alpha2) {
  if constexpr (S == BlendFactor::one && D == BlendFactor::zero) {
    return s;
  } else if constexpr (S == BlendFactor::zero && D == BlendFactor::zero) {
    return Ops::zero();
  } else if constexpr (D == BlendFactor::zero) {
    return div255(Ops::mullo16(s, factorFields<S>(alpha2, d)));
  } else if constexpr (S == BlendFactor::zero) {
    return div255(Ops::mullo16(d, factorFields<D>(alpha2, d)));
  } else {
    const Ops::R ps = Ops::mullo16(s, factorFields<S>(alpha2, d));
    const Ops::R pd = Ops::mullo16(d, factorFields<D>(alpha2, d));
    if constexpr (canOverflow<S, D>())
      return div255(Ops::min16(Ops::addSaturate16(ps, pd), Ops::set16(65025)));
    else
      return div255(Ops::add16(ps, pd));
  }
}

// The two back-buffer layouts, kLanes pixels read as fields and written from them; the Part forms
// take the lanes of the mask only.
struct TargetXrgb {
  static constexpr int kBytes = 4;
  static constexpr bool kSkipsRuns = true;
  // What a blend that keeps the destination writes: its colour, and 0 in the top byte.
  TOVEK_VECTOR_TARGET static void keep(uint8_t* p) {
    const Ops::R rgb = Ops::set32(0x00FFFFFF);
    const Ops::R d = Ops::load(p);
    if (!Ops::onlyWithin(d, rgb)) Ops::store(p, Ops::and_(d, rgb));
  }
  TOVEK_VECTOR_TARGET static Fields load(const uint8_t* p) { return split(Ops::load(p)); }
  TOVEK_VECTOR_TARGET static Ops::R join(Fields f) {
    return Ops::orThenAnd(Ops::sll32<8>(f.ga), f.rb, Ops::set32(0x00FFFFFF));
  }
  TOVEK_VECTOR_TARGET static void store(uint8_t* p, Fields f) { Ops::store(p, join(f)); }
  TOVEK_VECTOR_TARGET static Fields loadPart(const uint8_t* p, Ops::M mask) { return split(Ops::loadPart(p, mask)); }
  TOVEK_VECTOR_TARGET static void storePart(uint8_t* p, Fields f, Ops::M mask) { Ops::storePart(p, join(f), mask); }
};

struct Target565 {
  static constexpr int kBytes = 2;
  // Whether writeStep looks for transparent runs: with sixteen registers (AVX2) the test's constant
  // pushes the conversions' constants out of them, which costs more than the runs save.
  static constexpr bool kSkipsRuns = Ops::kLanes == 16;
  // Every 5-6-5 field reads and writes back as itself.
  TOVEK_VECTOR_TARGET static void keep(uint8_t*) {}
  // The expansions below by table: `five` for the five bits at the bottom of an index, `six` for six.
  struct Expansions {
    uint8_t five[64], six[64];
  };
  static constexpr Expansions kExpansions = [] {
    Expansions e{};
    for (uint32_t i = 0; i < 64; ++i) {
      e.five[i] = static_cast<uint8_t>(((i & 31) * 527 + 23) >> 6);
      e.six[i] = static_cast<uint8_t>((i * 259 + 33) >> 6);
    }
    return e;
  }();
  // fields() by byte windows into each pixel (the low half of its lane; the high half is 0) looked up
  // in the tables: red from bit 11 and blue from bit 0 (whose window also takes green's low bits, which
  // the five-bit table leaves aside), green from bit 5, every other byte from the high half, which the
  // tables give back as 0.
  template <class O = Ops>
  TOVEK_VECTOR_TARGET static Fields fieldsByTable(Ops::R d) {
    const Ops::R redBlueAt = O::set64(static_cast<int64_t>(0x382B3020180B1000)),
                 greenAt = O::set64(static_cast<int64_t>(0x3830302518101005));
    return {O::lookupBytes(O::bytes(kExpansions.five), O::bitWindows(redBlueAt, d)),
            O::lookupBytes(O::bytes(kExpansions.six), O::bitWindows(greenAt, d))};
  }
  // round(v * 255 / 31) = (v * 527 + 23) >> 6 and round(v * 255 / 63) = (v * 259 + 33) >> 6.
  TOVEK_VECTOR_TARGET static Ops::R expand(Ops::R v, uint32_t mul, uint32_t add) {
    return Ops::srl32<6>(Ops::add32(Ops::mullo16(v, Ops::set32(mul)), Ops::set32(add)));
  }
  TOVEK_VECTOR_TARGET static Fields fields(Ops::R d) {
    if constexpr (Ops::kByteTables) return fieldsByTable(d);
    const Ops::R r = expand(Ops::srl32<11>(d), 527, 23);
    const Ops::R g = expand(Ops::and_(Ops::srl32<5>(d), Ops::set32(63)), 259, 33);
    const Ops::R b = expand(Ops::and_(d, Ops::set32(31)), 527, 23);
    return {Ops::or_(Ops::sll32<16>(r), b), g};
  }
  // The top five bits of red and blue, side by side in their 16-bit fields, then joined by one
  // multiply-add (blue + red * 2048); green's top six bits moved into place under a mask.
  TOVEK_VECTOR_TARGET static Ops::R pixels(Fields f) {
    const Ops::R rb = Ops::madd16(Ops::and_(Ops::srl32<3>(f.rb), Ops::set32(0x001F001F)), Ops::set32(0x08000001));
    return Ops::orAnd(rb, Ops::sll32<3>(f.ga), Ops::set32(0x07E0));
  }
  TOVEK_VECTOR_TARGET static Fields load(const uint8_t* p) { return fields(Ops::load16(p)); }
  TOVEK_VECTOR_TARGET static void store(uint8_t* p, Fields f) { Ops::store16(p, pixels(f)); }
  TOVEK_VECTOR_TARGET static Fields loadPart(const uint8_t* p, Ops::M mask) { return fields(Ops::load16Part(p, mask)); }
  TOVEK_VECTOR_TARGET static void storePart(uint8_t* p, Fields f, Ops::M mask) { Ops::store16Part(p, pixels(f), mask); }
};

// writeSpan's pixel, kLanes at once: the source times the diffuse, blended with the destination.
// With Tint::alpha only the alpha and green fields are multiplied (green by 255, which keeps it).
template <BlendFactor S, BlendFactor D, Tint T>
TOVEK_VECTOR_TARGET inline Fields blendLanes(Fields s, Fields d, Fields diffuse) {
  if constexpr (T == Tint::full) s.rb = div255(Ops::mullo16(s.rb, diffuse.rb));
  if constexpr (T != Tint::none) s.ga = div255(Ops::mullo16(s.ga, diffuse.ga));
  const Ops::R alpha2 = Ops::alphaPairs(s.ga);
  return {blendFields<S, D>(s.rb, d.rb, alpha2), blendFields<S, D>(s.ga, d.ga, alpha2)};
}

// kLanes source pixels blended into the destination at out.
template <class Target, BlendFactor S, BlendFactor D, Tint T>
TOVEK_VECTOR_TARGET inline void writeStep(uint8_t* out, Fields src, Fields diffuse) {
  if constexpr (alphaZeroKeepsDest<S, D>() && Target::kSkipsRuns) {
    // A run of transparent texels (a sprite's corners, a colour key) leaves the destination as it is.
    if (Ops::onlyWithin(src.ga, Ops::set32(0x0000FFFF))) {
      Target::keep(out);
      return;
    }
  }
  const Fields d = readsDest<S, D>() ? Target::load(out) : Fields{Ops::zero(), Ops::zero()};
  Target::store(out, blendLanes<S, D, T>(src, d, diffuse));
}

// The same for the lanes of the mask only (their source lanes taken from src).
template <class Target, BlendFactor S, BlendFactor D, Tint T>
TOVEK_VECTOR_TARGET inline void writePart(uint8_t* out, Fields src, Fields diffuse, Ops::M mask) {
  const Fields d = readsDest<S, D>() ? Target::loadPart(out, mask) : Fields{Ops::zero(), Ops::zero()};
  Target::storePart(out, blendLanes<S, D, T>(src, d, diffuse), mask);
}

template <class Target, BlendFactor S, BlendFactor D, Tint T>
TOVEK_VECTOR_TARGET void writeLanes(uint8_t* dst, const uint32_t* src, int32_t n, const FormatReader&, uint32_t diffuse) {
  constexpr int kL = Ops::kLanes;
  const Fields dif = split(Ops::set32(diffuse));
  int32_t i = 0;
  for (; i + kL <= n; i += kL) writeStep<Target, S, D, T>(dst + i * Target::kBytes, split(Ops::load(src + i)), dif);
  if (i < n) {
    const Ops::M mask = Ops::firstLanes(n - i);
    writePart<Target, S, D, T>(dst + i * Target::kBytes, split(Ops::loadPart(src + i, mask)), dif, mask);
  }
}

template <class Target, Tint T, int... I>
constexpr std::array<WriteFn, sizeof...(I)> writeLanesTable(std::integer_sequence<int, I...>) {
  return {&writeLanes<Target, static_cast<BlendFactor>(I / kBlendFactorCount),
                      static_cast<BlendFactor>(I % kBlendFactorCount), T>...};
}

// By target (565, X8R8G8B8), then Tint, then blend pair.
// (Where TOVEK_KERNELS_565_ONLY, only the 5-6-5 target's, by Tint: kWriteLanes565.)
#ifdef TOVEK_KERNELS_565_ONLY
constexpr std::array<WriteFn, kBlendFactorCount * kBlendFactorCount> kWriteLanes565[3] = {
    writeLanesTable<Target565, Tint::none>(AllPairs{}), writeLanesTable<Target565, Tint::alpha>(AllPairs{}),
    writeLanesTable<Target565, Tint::full>(AllPairs{})};
#else
constexpr std::array<WriteFn, kBlendFactorCount * kBlendFactorCount> kWriteLanes[2][3] = {
    {writeLanesTable<Target565, Tint::none>(AllPairs{}), writeLanesTable<Target565, Tint::alpha>(AllPairs{}),
     writeLanesTable<Target565, Tint::full>(AllPairs{})},
    {writeLanesTable<TargetXrgb, Tint::none>(AllPairs{}), writeLanesTable<TargetXrgb, Tint::alpha>(AllPairs{}),
     writeLanesTable<TargetXrgb, Tint::full>(AllPairs{})}};
#endif

// ---- Texel fetch ----------------------------------------------------------------------------------
//
// The 32.32 coordinates of a register's pixels sit in two registers of 64-bit lanes: pixels k with
// bit 1 of k clear (0, 1, 4, 5, ...) in one, the others (2, 3, 6, 7, ...) in the other, so that one
// shuffle of their high halves gives the whole texel coordinates in pixel order.

// Pixel k's coordinate c + lane[k] in the two registers, wrapped into 0 .. size when Wrap.
template <bool Wrap>
TOVEK_VECTOR_TARGET inline void startLanes(int64_t c, const int64_t* lane, Ops::R size, Ops::R& a, Ops::R& b) {
  Ops::splitLanes(lane, a, b);
  const Ops::R base = Ops::set64(c);
  a = Ops::add64(a, base);
  b = Ops::add64(b, base);
  if constexpr (Wrap) {
    a = Ops::wrapDown64(a, size);
    b = Ops::wrapDown64(b, size);
  }
}

template <bool Wrap>
TOVEK_VECTOR_TARGET inline void stepLanes(Ops::R& lanes, Ops::R step, Ops::R size) {
  lanes = Ops::add64(lanes, step);
  if constexpr (Wrap) lanes = Ops::wrapDown64(lanes, size);
}

// What the gathers read, in locals: the stores into the chunk may alias anything under
// -fno-strict-aliasing, and would otherwise make every step read the texture's fields again.
// 16-bit textures: the format's FieldMath for the field pairs red and blue, alpha and green.
struct FieldDecode {
  Ops::Shifts rbShift, gaShift;
  Ops::R rbMask, gaMask, rbMul, gaMul, rbAdd, gaAdd;
  Ops::Count post;
};

struct GatherSource {
  const int* bits;
  Ops::R pitch;  // in pixels
  Ops::R alphaOr;
  FieldDecode decode;
};

// A register of two 16-bit values per lane, `high` above `low`.
TOVEK_VECTOR_TARGET inline Ops::R pairOf(uint32_t high, uint32_t low) { return Ops::set32(high << 16 | low); }

template <bool Table16>
TOVEK_VECTOR_TARGET inline GatherSource gatherSource(const TextureView& tv) {
  const int32_t pitch = static_cast<int32_t>(tv.pitch) / (Table16 ? 2 : 4);
  GatherSource g{reinterpret_cast<const int*>(tv.bits), Ops::set32(static_cast<uint32_t>(pitch)),
                 Ops::set32(tv.alphaOr), {}};
  if constexpr (Table16) {
    const PixelFormat& f = tv.reader->format;
    const FormatReader::FieldMath& m = tv.reader->math;
    g.decode = {Ops::fieldShifts(f.shift[kBlue], f.shift[kRed]), Ops::fieldShifts(f.shift[kGreen], f.shift[kAlpha]),
                pairOf(f.max[kRed], f.max[kBlue]),       pairOf(f.max[kAlpha], f.max[kGreen]),
                pairOf(m.mul[kRed], m.mul[kBlue]),       pairOf(m.mul[kAlpha], m.mul[kGreen]),
                pairOf(m.add[kRed], m.add[kBlue]),       pairOf(m.add[kAlpha], m.add[kGreen]),
                Ops::count(m.post)};
  }
  return g;
}

// One pair of fields of 16-bit texels (in the low halves of the lanes) as 8-bit channels.
TOVEK_VECTOR_TARGET inline Ops::R decodePair(Ops::R raw, Ops::Shifts shift, Ops::R mask, Ops::R mul, Ops::R add,
                                             Ops::Count post) {
  return Ops::srl16(Ops::add16(Ops::mullo16(Ops::and_(Ops::fieldPair(raw, shift), mask), mul), add), post);
}

// The texels at the given offsets (in pixels) from the texture's start, as fields. OrAlpha: a 32-bit
// texture's alphaOr may be other than 0.
template <bool Table16, bool OrAlpha = true>
TOVEK_VECTOR_TARGET inline Fields texelFieldsAt(const GatherSource& g, Ops::R index, Ops::M mask) {
  if constexpr (Table16) {
    // Whole aligned 32-bit words (never past a row's end: pitches are multiples of 4), then the half.
    const Ops::R words = Ops::gather32(g.bits, Ops::srl32<1>(index), mask);
    const Ops::R half = Ops::sll32<4>(Ops::and_(index, Ops::set32(1)));
    const Ops::R raw = Ops::srlv32(words, half);
    const FieldDecode& d = g.decode;
    return {decodePair(raw, d.rbShift, d.rbMask, d.rbMul, d.rbAdd, d.post),
            decodePair(raw, d.gaShift, d.gaMask, d.gaMul, d.gaAdd, d.post)};
  } else if constexpr (OrAlpha) {
    return split(Ops::or_(Ops::gather32(g.bits, index, mask), g.alphaOr));
  } else {
    return split(Ops::gather32(g.bits, index, mask));
  }
}

// The same as ARGB.
template <bool Table16>
TOVEK_VECTOR_TARGET inline Ops::R texelsAt(const GatherSource& g, Ops::R index, Ops::M mask) {
  if constexpr (Table16) {
    const Fields f = texelFieldsAt<true>(g, index, mask);
    return Ops::or_(f.rb, Ops::sll32<8>(f.ga));
  } else {
    return Ops::or_(Ops::gather32(g.bits, index, mask), g.alphaOr);
  }
}

template <bool Table16>
TOVEK_VECTOR_TARGET inline Ops::R gatherTexels(const GatherSource& g, Ops::R x, Ops::R y, Ops::M mask) {
  return texelsAt<Table16>(g, Ops::add32(Ops::mullo32(y, g.pitch), x), mask);
}

template <bool Table16, bool OrAlpha = true>
TOVEK_VECTOR_TARGET inline Fields gatherTexelFields(const GatherSource& g, Ops::R x, Ops::R y, Ops::M mask) {
  return texelFieldsAt<Table16, OrAlpha>(g, Ops::add32(Ops::mullo32(y, g.pitch), x), mask);
}

// The one-pixel bilinear: sum over the four texels of texel * (256 - fx or fx) * (256 - fy or fy), plus
// 32768, over 65536. Taken in two steps, which gives the same sum: across, t0 * (256 - fx) + t1 * fx per
// 16-bit field (at most 255 * 256); then down, h0 * (256 - fy) + h1 * fy in 32 bits, by multiply-adds
// of signed 16-bit pairs, so the row sums go in less 32768 and 32768 * 256 comes back after.
TOVEK_VECTOR_TARGET inline Ops::R down(Ops::R h0, Ops::R h1, Ops::R wy) {
  const Ops::R round = Ops::set32(0x808000);  // 32768 * 256 + 32768
  const Ops::R low = Ops::madd16(Ops::unpackLow16(h0, h1), Ops::unpackLow32(wy, wy));
  const Ops::R high = Ops::madd16(Ops::unpackHigh16(h0, h1), Ops::unpackHigh32(wy, wy));
  return Ops::packSigned32(Ops::srl32<16>(Ops::add32(low, round)), Ops::srl32<16>(Ops::add32(high, round)));
}

TOVEK_VECTOR_TARGET inline Ops::R across(Ops::R t0, Ops::R t1, Ops::R wx0, Ops::R wx1) {
  return Ops::sub16(Ops::add16(Ops::mullo16(t0, wx0), Ops::mullo16(t1, wx1)), Ops::set16(32768));
}

template <bool Table16, bool Wrap>
TOVEK_VECTOR_TARGET inline Ops::R bilinearLanes(const GatherSource& g, Ops::R sA, Ops::R sB, Ops::R tA, Ops::R tB,
                                                Ops::R width, Ops::R height, Ops::M mask) {
  const Ops::R x0 = Ops::highHalves(sA, sB), y0 = Ops::highHalves(tA, tB);
  const Ops::R fx = Ops::srl32<24>(Ops::lowHalves(sA, sB)), fy = Ops::srl32<24>(Ops::lowHalves(tA, tB));
  const Ops::R one = Ops::set32(1);
  Ops::R x1 = Ops::add32(x0, one), y1 = Ops::add32(y0, one);
  if constexpr (Wrap) {
    x1 = Ops::zeroWhereEqual(x1, width);
    y1 = Ops::zeroWhereEqual(y1, height);
  }
  const Ops::R row0 = Ops::mullo32(y0, g.pitch), row1 = Ops::mullo32(y1, g.pitch);
  const Fields t00 = texelFieldsAt<Table16>(g, Ops::add32(row0, x0), mask);
  const Fields t10 = texelFieldsAt<Table16>(g, Ops::add32(row0, x1), mask);
  const Fields t01 = texelFieldsAt<Table16>(g, Ops::add32(row1, x0), mask);
  const Fields t11 = texelFieldsAt<Table16>(g, Ops::add32(row1, x1), mask);
  const Ops::R wx1 = Ops::or_(fx, Ops::sll32<16>(fx)), wx0 = Ops::sub16(Ops::set16(256), wx1);
  const Ops::R wy = Ops::or_(Ops::sub32(Ops::set32(256), fy), Ops::sll32<16>(fy));
  const Ops::R rb = down(across(t00.rb, t10.rb, wx0, wx1), across(t01.rb, t11.rb, wx0, wx1), wy);
  const Ops::R ga = down(across(t00.ga, t10.ga, wx0, wx1), across(t01.ga, t11.ga, wx0, wx1), wy);
  return Ops::or_(rb, Ops::sll32<8>(ga));
}

template <bool Linear, bool Table16, bool Wrap>
TOVEK_VECTOR_TARGET inline Ops::R sampleLanes(const GatherSource& g, Ops::R sA, Ops::R sB, Ops::R tA, Ops::R tB,
                                              Ops::R width, Ops::R height, Ops::M mask) {
  if constexpr (Linear)
    return bilinearLanes<Table16, Wrap>(g, sA, sB, tA, tB, width, height, mask);
  else
    return gatherTexels<Table16>(g, Ops::highHalves(sA, sB), Ops::highHalves(tA, tB), mask);
}

// The fetch kernels: kLanes pixels a step, the last few under a mask.
template <bool Linear, bool Table16, bool Wrap>
TOVEK_VECTOR_TARGET void fetchLanes(const TextureView& tv, AffineSpan& sp, uint32_t* out, int32_t n) {
  constexpr int kL = Ops::kLanes;
  const AffineSteps& st = *sp.steps;
  const Ops::R sizeS = Ops::set64(tv.widthFixed), sizeT = Ops::set64(tv.heightFixed);
  Ops::R sA, sB, tA, tB;
  startLanes<Wrap>(sp.s, st.laneS, sizeS, sA, sB);
  startLanes<Wrap>(sp.t, st.laneT, sizeT, tA, tB);
  const Ops::R stepS = Ops::set64(st.laneS[kL]), stepT = Ops::set64(st.laneT[kL]);
  const Ops::R width = Ops::set32(static_cast<uint32_t>(tv.width)), height = Ops::set32(static_cast<uint32_t>(tv.height));
  const GatherSource source = gatherSource<Table16>(tv);
  int32_t i = 0;
  for (; i + kL <= n; i += kL) {
    Ops::store(out + i, sampleLanes<Linear, Table16, Wrap>(source, sA, sB, tA, tB, width, height, Ops::all()));
    stepLanes<Wrap>(sA, stepS, sizeS);
    stepLanes<Wrap>(sB, stepS, sizeS);
    stepLanes<Wrap>(tA, stepT, sizeT);
    stepLanes<Wrap>(tB, stepT, sizeT);
  }
  if (i < n) {
    const Ops::M mask = Ops::firstLanes(n - i);
    Ops::storePart(out + i, sampleLanes<Linear, Table16, Wrap>(source, sA, sB, tA, tB, width, height, mask), mask);
  }
  // The coordinates of the pixel after the last, where the one-pixel loop leaves them: lane n - i
  // (without wrapping, n steps on from the start in 64-bit arithmetic, as the lanes sum them).
  if constexpr (Wrap) {
    sp.s = Ops::pixelLane(sA, sB, n - i);
    sp.t = Ops::pixelLane(tA, tB, n - i);
  } else {
    sp.s = static_cast<int64_t>(static_cast<uint64_t>(sp.s) + static_cast<uint64_t>(st.ds) * static_cast<uint64_t>(n));
    sp.t = static_cast<int64_t>(static_cast<uint64_t>(sp.t) + static_cast<uint64_t>(st.dt) * static_cast<uint64_t>(n));
  }
}

// ---- Fetch and write in one pass -----------------------------------------------------------------

// One register of pixels at out, their texels at the lanes' coordinates, which then step on.
template <class Target, BlendFactor S, BlendFactor D, Tint T, bool Table16, bool OrAlpha>
TOVEK_VECTOR_TARGET inline void pointStep(const GatherSource& source, uint8_t* out, Fields dif, Ops::R& sA, Ops::R& sB,
                                          Ops::R& tA, Ops::R& tB, Ops::R stepS, Ops::R stepT) {
  const Fields texels =
      gatherTexelFields<Table16, OrAlpha>(source, Ops::highHalves(sA, sB), Ops::highHalves(tA, tB), Ops::all());
  writeStep<Target, S, D, T>(out, texels, dif);
  sA = Ops::add64(sA, stepS);
  sB = Ops::add64(sB, stepS);
  tA = Ops::add64(tA, stepT);
  tB = Ops::add64(tB, stepT);
}

template <class Target, BlendFactor S, BlendFactor D, Tint T, bool Table16, bool OrAlpha>
TOVEK_VECTOR_TARGET inline void pointSpansWith(const TextureView& tv, const AffineSteps& st, uint32_t diffuse,
                                               const PointSpan* spans, int32_t count) {
  constexpr int kL = Ops::kLanes;
  // What every span of the batch shares: the lanes' offsets from a span's start, their step, the
  // texture, the colour.
  Ops::R offSA, offSB, offTA, offTB;
  Ops::splitLanes(st.laneS, offSA, offSB);
  Ops::splitLanes(st.laneT, offTA, offTB);
  const Ops::R stepS = Ops::set64(st.laneS[kL]), stepT = Ops::set64(st.laneT[kL]);
  const GatherSource source = gatherSource<Table16>(tv);
  const Fields dif = split(Ops::set32(diffuse));
  const uint64_t ds = static_cast<uint64_t>(st.ds), dt = static_cast<uint64_t>(st.dt);
  for (int32_t k = 0; k < count; ++k) {
    uint8_t* const dst = spans[k].dst;
    const int32_t n = spans[k].n;
    // Pixel k's coordinates start + lane[k], in the 64-bit arithmetic the steps sum in.
    const Ops::R baseS = Ops::set64(spans[k].s), baseT = Ops::set64(spans[k].t);
    Ops::R sA = Ops::add64(offSA, baseS), sB = Ops::add64(offSB, baseS);
    Ops::R tA = Ops::add64(offTA, baseT), tB = Ops::add64(offTB, baseT);
    if (n < kL) {
      const Ops::M mask = Ops::firstLanes(n);
      const Fields texels =
          gatherTexelFields<Table16, OrAlpha>(source, Ops::highHalves(sA, sB), Ops::highHalves(tA, tB), mask);
      writePart<Target, S, D, T>(dst, texels, dif, mask);
      continue;
    }
    // The last kL pixels are blended first, from the destination as it is before the span, and stored
    // last: those they share with the loop's final step come out the same (the same texels over the
    // same destination), and no step takes part of a register.
    uint8_t* lastOut = dst + (n - kL) * Target::kBytes;
    Fields last;
    {
      const uint64_t back = static_cast<uint64_t>(n - kL);
      const Ops::R byS = Ops::set64(static_cast<int64_t>(back * ds)), byT = Ops::set64(static_cast<int64_t>(back * dt));
      const Ops::R lsA = Ops::add64(sA, byS), lsB = Ops::add64(sB, byS), ltA = Ops::add64(tA, byT), ltB = Ops::add64(tB, byT);
      const Fields texels =
          gatherTexelFields<Table16, OrAlpha>(source, Ops::highHalves(lsA, lsB), Ops::highHalves(ltA, ltB), Ops::all());
      last = blendLanes<S, D, T>(texels, readsDest<S, D>() ? Target::load(lastOut) : Fields{Ops::zero(), Ops::zero()}, dif);
    }
    for (int32_t i = 0; i < n - kL; i += kL) {
      pointStep<Target, S, D, T, Table16, OrAlpha>(source, dst + i * Target::kBytes, dif, sA, sB, tA, tB, stepS, stepT);
    }
    Target::store(lastOut, last);
  }
}

// The same for any texture: textures with an alpha channel (alphaOr 0, most of them) skip the OR.
template <class Target, BlendFactor S, BlendFactor D, Tint T, bool Table16>
TOVEK_VECTOR_TARGET void pointSpanLanes(const TextureView& tv, const AffineSteps& st, uint32_t diffuse,
                                        const PointSpan* spans, int32_t count) {
  if (!Table16 && tv.alphaOr == 0)
    pointSpansWith<Target, S, D, T, Table16, false>(tv, st, diffuse, spans, count);
  else
    pointSpansWith<Target, S, D, T, Table16, true>(tv, st, diffuse, spans, count);
}

template <class Target, Tint T, bool Table16, size_t... I>
constexpr std::array<PointSpanFn, sizeof...(I)> pointSpanTable(std::index_sequence<I...>) {
  return {&pointSpanLanes<Target, kOnePassPairs[I].src, kOnePassPairs[I].dest, T, Table16>...};
}

template <class Target, Tint T>
constexpr std::array<PointSpanFn, kOnePassPairCount> kPointSpanByTexture[2] = {
    pointSpanTable<Target, T, false>(std::make_index_sequence<kOnePassPairCount>{}),
    pointSpanTable<Target, T, true>(std::make_index_sequence<kOnePassPairCount>{})};

// By target (565, X8R8G8B8), Tint, texel width (32, 16), then kOnePassPairs; where TOVEK_KERNELS_565_ONLY,
// the 5-6-5 target's only (kPointSpanLanes565) and no fetch kernels.
#ifdef TOVEK_KERNELS_565_ONLY
constexpr const std::array<PointSpanFn, kOnePassPairCount>* kPointSpanLanes565[3] = {
    kPointSpanByTexture<Target565, Tint::none>, kPointSpanByTexture<Target565, Tint::alpha>,
    kPointSpanByTexture<Target565, Tint::full>};
#else
constexpr const std::array<PointSpanFn, kOnePassPairCount>* kPointSpanLanes[2][3] = {
    {kPointSpanByTexture<Target565, Tint::none>, kPointSpanByTexture<Target565, Tint::alpha>,
     kPointSpanByTexture<Target565, Tint::full>},
    {kPointSpanByTexture<TargetXrgb, Tint::none>, kPointSpanByTexture<TargetXrgb, Tint::alpha>,
     kPointSpanByTexture<TargetXrgb, Tint::full>}};

// By texel width (32, 16), filter (point, linear), then inside or wrapped.
constexpr AffineFetch kFetchLanes[2][2][2] = {
    {{&fetchLanes<false, false, false>, &fetchLanes<false, false, true>},
     {&fetchLanes<true, false, false>, &fetchLanes<true, false, true>}},
    {{&fetchLanes<false, true, false>, &fetchLanes<false, true, true>},
     {&fetchLanes<true, true, false>, &fetchLanes<true, true, true>}}};
#endif
