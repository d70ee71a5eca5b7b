/*
 * Backs the platform services with a temporary folder, in-memory tables and scripted values that a
 * test can inspect. Where a call is logged, that happens before a scripted refusal or missing
 * answer takes effect, so failed requests show up too. Input is a queue of batches: key() and
 * pad() fill the newest, endRead() starts another, and a successful read takes the oldest.
 * ScopedServices swaps a set in and puts the earlier one back.
 */
#include "support/fakes.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform {

namespace fs = std::filesystem;

FakeFiles::FakeFiles() {
  std::string pattern = (fs::temp_directory_path() / "tovek-files-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so it needs the writable buffer, and pattern
  // holds the real name only afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("FakeFiles: no temporary folder");
  folder_ = pattern;
  // Goes straight to files_, because the class's own setBase only records its argument.
  files_.setBase(folder_);
}

FakeFiles::~FakeFiles() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(folder_, ignored);
}

std::string FakeFiles::hostPath(std::string_view hostName) const { return folder_ + "/" + std::string(hostName); }

void FakeFiles::put(std::string_view hostName, std::span<const uint8_t> bytes) {
  fs::path path = hostPath(hostName);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("FakeFiles: cannot write " + path.string());
}

void FakeFiles::put(std::string_view hostName, std::string_view bytes) {
  put(hostName, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<uint8_t>> FakeFiles::get(std::string_view hostName) const {
  // Opens the host path directly, bypassing files_, so a test's own look at a file adds nothing to
  // readCalls.
  std::ifstream in(hostPath(hostName), std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> FakeFiles::getText(std::string_view hostName) const {
  auto bytes = get(hostName);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

void FakeFiles::setBase(const std::string& hostFolder) { setBaseCalls.push_back(hostFolder); }

const std::string& FakeFiles::base() const { return files_.base(); }

std::optional<std::string> FakeFiles::resolve(std::string_view dataName) { return files_.resolve(dataName); }

std::optional<std::vector<uint8_t>> FakeFiles::readAll(std::string_view dataName) {
  readCalls.emplace_back(dataName);
  return files_.readAll(dataName);
}

bool FakeFiles::replace(std::string_view dataName, std::span<const uint8_t> bytes) {
  replaceCalls.emplace_back(dataName);
  if (failReplace) return false;
  return files_.replace(dataName, bytes);
}

uint32_t FakeClock::milliseconds() {
  ++reads;
  // The reading is taken before the step: with now = 100 and stepPerRead = 5, successive reads
  // give 100, 105, 110.
  uint32_t t = now;
  now += stepPerRead;
  return t;
}

void FakeClock::sleep(uint32_t ms) {
  sleeps.push_back(ms);
  now += ms;
}

void FakeClock::yield() { ++yields; }

void FakeMessageBoxes::warning(std::string_view text, std::string_view caption) {
  boxes.push_back({Kind::Warning, std::string(text), std::string(caption)});
}

bool FakeMessageBoxes::askYesNo(std::string_view text, std::string_view caption) {
  boxes.push_back({Kind::Question, std::string(text), std::string(caption)});
  if (answers.empty()) return false;
  bool yes = answers.front();
  answers.pop_front();
  return yes;
}

std::vector<std::string> FakeMessageBoxes::texts() const {
  std::vector<std::string> out;
  for (const Box& b : boxes) out.push_back(b.text);
  return out;
}

void* FakeLibraries::open(const std::string& absolutePath) {
  openCalls.push_back(absolutePath);
  if (absolutePath.empty() || absolutePath[0] != '/') return nullptr;
  auto it = libraries_.find(absolutePath);
  if (it == libraries_.end()) return nullptr;
  ++opened_;
  // The handle is the address of the map's own value. Map nodes don't move, so it stays valid
  // while other libraries are added, and opening one path twice gives the same handle but counts
  // two.
  return &it->second;
}

void* FakeLibraries::symbol(void* library, const char* name) {
  if (!library || !name) return nullptr;
  auto& symbols = *static_cast<Symbols*>(library);
  auto it = symbols.find(name);
  return it == symbols.end() ? nullptr : it->second;
}

void FakeLibraries::close(void* library) {
  // Only the count changes; the symbol table stays, so the path can be opened again.
  if (library) --opened_;
}

bool FakeInput::readKeyboard(RawInput* out, int32_t room, int32_t& count) {
  count = 0;
  // A scripted failure leaves the queue alone, so the batch arrives on the first read that
  // succeeds.
  if (failKeyboardReads > 0) {
    --failKeyboardReads;
    return false;
  }
  if (keyboard.empty()) return true;
  std::vector<RawInput> batch = std::move(keyboard.front());
  keyboard.pop_front();
  // At least one batch must remain, since key() writes to keyboard.back() and pad() indexes by
  // keyboard.size() - 1.
  if (keyboard.empty()) keyboard.emplace_back();
  for (const RawInput& r : batch) {
    // Events beyond room are dropped with their batch, not kept for the next read: five events
    // with room for three deliver three.
    if (count == room) break;
    out[count++] = r;
  }
  return true;
}

bool FakeInput::readPad(int32_t index, RawInput* out, int32_t room, int32_t& count) {
  count = 0;
  auto it = padReads.find(index);
  // Unlike the keyboard queue, a pad's queue may run empty or not exist; both count as a
  // successful read of no events.
  if (it == padReads.end() || it->second.empty()) return true;
  std::vector<RawInput> batch = std::move(it->second.front());
  it->second.pop_front();
  for (const RawInput& r : batch) {
    if (count == room) break;
    out[count++] = r;
  }
  return true;
}

void FakeInput::key(uint32_t code, bool pressed, uint32_t stamp) {
  keyboard.back().push_back(RawInput{code, pressed ? 0x80u : 0u, stamp});
}

void FakeInput::pad(int32_t index, uint32_t code, uint32_t value, uint32_t stamp) {
  auto& reads = padReads[index];
  while (reads.size() < keyboard.size()) reads.emplace_back();
  // The empty batches added above line the pad up with the keyboard's open batch. With three
  // keyboard batches and one pad batch, two are added and the event lands at index 2, to be
  // delivered on the third read.
  reads[keyboard.size() - 1].push_back(RawInput{code, value, stamp});
}

void FakeInput::endRead() {
  keyboard.emplace_back();
  ++readsQueued;
}

// previous_ is declared after the fakes, so they are all constructed before their addresses are
// handed over.
ScopedServices::ScopedServices() : previous_(setServices(Services{&files, &clock, &boxes, &libraries})) {
  services().cd = &cd;
}

// Runs before the members are destroyed, so the services stop pointing at the fakes while those
// still exist.
ScopedServices::~ScopedServices() { setServices(previous_); }

}  // namespace platform
