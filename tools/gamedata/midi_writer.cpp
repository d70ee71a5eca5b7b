/*
 * Collects the tempo, programs and notes as timed events, sorts them by tick, and turns them into
 * a track of delta times and event bytes. The track is built in its own buffer because its byte
 * length has to stand ahead of it in the file. Channels are cut to four bits and data values to
 * seven, so that a large value cannot change the kind of an event.
 */
#include "gamedata/midi_writer.h"

#include <algorithm>
#include <tuple>

namespace gamedata {

namespace {

struct Event {
  uint32_t tick;
  int order;  // at one tick: a note's end before the next note's start
  std::vector<uint8_t> bytes;
};

void putBig(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A delta time: seven bits a byte, the highest first, every byte but the last with its top bit set.
void putVariable(std::vector<uint8_t>& b, uint32_t v) {
  // Five groups of seven bits hold any 32-bit value. 480 splits into 0x60 and 0x03, lowest first,
  // and goes out reversed as 0x83 0x60; zero still yields one byte.
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n-- > 0) b.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

}  // namespace

std::vector<uint8_t> MidiFile(const MidiTune& tune) {
  std::vector<Event> events;
  const uint32_t tempo = tune.microsecondsPerQuarter;
  events.push_back({0, 0, {0xFF, 0x51, 0x03, uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)}});
  for (const MidiProgram& p : tune.programs)
    events.push_back({0, 0, {uint8_t(0xC0 | (p.channel & 0x0F)), uint8_t(p.program & 0x7F)}});
  uint32_t end = tune.length;
  for (const MidiNote& n : tune.notes) {
    const uint8_t c = n.channel & 0x0F;
    events.push_back({n.start, 2, {uint8_t(0x90 | c), uint8_t(n.key & 0x7F), uint8_t(n.velocity & 0x7F)}});
    events.push_back({n.start + n.length, 1, {uint8_t(0x80 | c), uint8_t(n.key & 0x7F), 0}});
    end = std::max(end, n.start + n.length);
  }
  // The sort must be stable: the tempo and programs share tick 0 and order 0, and keep the order
  // they were added in.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
  // Added after sorting so that it stays last, as a track must finish with this event.
  events.push_back({end, 3, {0xFF, 0x2F, 0x00}});

  std::vector<uint8_t> track;
  uint32_t at = 0;
  for (const Event& e : events) {
    putVariable(track, e.tick - at);
    at = e.tick;
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
  }

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  putBig(file, 6, 4);
  putBig(file, 0, 2);  // format 0
  putBig(file, 1, 2);  // one track
  putBig(file, tune.ticksPerQuarter, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  putBig(file, static_cast<uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

}  // namespace gamedata
