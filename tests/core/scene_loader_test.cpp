/*
 * Drives scene loading from stored files to finished tables, with recording loaders in place of
 * the real image, sound and map-flat calls. A test writes a scene file and the event, map or text
 * files it names, sets the engine globals and then runs LoadFrames, which repeats Scene::LoadFrame
 * until the load completes or shuts down. What it checks afterwards is the recorded calls, the
 * scene and event tables and the message boxes. Those tables, the hooks and the loader's step are
 * global, so the fixture resets them around each test.
 */
#include "core/scene_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_table.h"
#include "core/globals.h"
#include "core/random.h"
#include "core/scene_file.h"
#include "core/scene_tables.h"
#include "gamedata/gamedata.h"
#include "support/fakes.h"
#include "support/scene_loaders_fake.h"

namespace {

using gamedata::kActive;
using gamedata::kSprite;
using fakes::LoaderCall;

const std::string kEventOpenFailed = "イベントデータファイルが開けませんでした。\nアプリケーションを終了します。";
const std::string kMapFailed = "マップファイルが開けませんでした。\nアプリケーションを終了します。";
std::string SceneFailed(int n) {
  return "Scene #" + std::to_string(n) + " のイベントファイルの呼び出しに失敗しました。\nアプリケーションを終了します。";
}

// A kind-1 event drawing image `image` with draw type `drawFn`.
gamedata::EventEntry& Sprite(gamedata::EventFile& f, size_t index, int32_t drawFn, int32_t image,
                             int32_t state = kActive) {
  // Asking for an entry makes the file long enough to hold it, so the highest index used sets the
  // entry count: f.entry(3) alone gives four entries.
  gamedata::EventEntry& e = f.entry(index);
  e.kind = kSprite;
  e.state = state;
  e.setInt("dDrawFn", drawFn).setInt("dBMPID", image);
  return e;
}

// The order inside the fixture matters. Releasing the scene goes through the loaders, so SetUp
// clears the recorded calls last, and TearDown releases while media, a member, still exists.
class SceneLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::ResetGlobals();
    Scene::Release();
    Scene::ResetLoader();
    Scene::engineHooks = {};
    media.calls.clear();
  }
  void TearDown() override {
    Scene::Release();
    Scene::ReleaseSceneFile();
    Scene::ResetLoader();
    Scene::engineHooks = {};
    Event::ResetTable();
  }

  // Each call stores under the same name and reads it at once, so a later scene file replaces the
  // earlier one within a test. The quit request must be 0 beforehand, which is why loops over
  // failing cases clear it first.
  void WriteScene(const gamedata::SceneFile& s) {
    services.files.put("scene.scn", gamedata::writeSceneFile(s));
    Scene::ReadSceneFile("scene.scn");
    ASSERT_EQ(Engine::quitRequest, 0);
  }
  void WriteEvents(const std::string& name, const gamedata::EventFile& f) {
    services.files.put(name, gamedata::writeEventFile(f));
  }
  // The results of LoadStep from the first call to the one that ends the load.
  std::vector<int32_t> Steps(int32_t scene) {
    Engine::sScene = scene;
    std::vector<int32_t> results;
    for (int k = 0; k < 1000; ++k) {
      results.push_back(Scene::LoadStep());
      if (results.back() != 0) break;
    }
    return results;
  }
  // Runs whole load frames as the game frame does; the frames taken and the final result.
  Scene::LoadFrameResult LoadFrames(int32_t scene, int* frames = nullptr) {
    Engine::sScene = scene;
    // The pending flag is set here as a scene change would leave it; tests check that the load
    // clears it again, on failure too. The loop is bounded, so a load that never finishes becomes
    // a test failure and not a hang. The frame count includes the frame that ended the load.
    Engine::sceneLoadPending = 1;
    for (int k = 1; k < 1000; ++k) {
      Scene::LoadFrameResult r = Scene::LoadFrame();
      if (r != Scene::LoadFrameResult::Loading) {
        if (frames) *frames = k;
        return r;
      }
    }
    ADD_FAILURE() << "the load never ended";
    return Scene::LoadFrameResult::Loading;
  }

  platform::ScopedServices services;
  fakes::RecordingLoaders media;
};

TEST_F(SceneLoad, FourRecordSceneLoadsOneRecordPerFrame) {
  gamedata::SceneFile s;
  // The record of scene 2 is not loaded and does not count towards the four of scene 1, but it
  // keeps its index in the file. That is why b.bmp, the second image of the scene, has record
  // index 3 further down.
  s.add(1, gamedata::kEventFile, "ev1.dat").add(2, gamedata::kImage, "other.bmp");
  s.add(1, gamedata::kImage, "a.bmp").add(1, gamedata::kImage, "b.bmp").add(1, gamedata::kSound, "hit.wav");
  WriteScene(s);
  gamedata::EventFile f;
  Sprite(f, 0, 0, 0);  // image 0: first sprite only
  Sprite(f, 1, 2, 1);  // image 1: both sprites
  WriteEvents("ev1.dat", f);
  Engine::sLoadIf = 1;
  Engine::gameHeight = 200;

  Engine::sScene = 1;
  std::vector<std::vector<std::string>> printedAfter;
  std::vector<int32_t> results;
  for (int k = 0; k < 7; ++k) {
    results.push_back(Scene::LoadStep());
    printedAfter.push_back(media.printed);
  }
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1}));  // 4 records: 4 + 3 calls
  EXPECT_TRUE(printedAfter[1].empty());
  EXPECT_EQ(media.printed, (std::vector<std::string>{"NowLoading...[0/4]", "NowLoading...[1/4]", "NowLoading...[2/4]",
                                                       "NowLoading...[3/4]", "Initialize...         "}));
  EXPECT_EQ(printedAfter[2].size(), 1u);
  EXPECT_EQ(Scene::progressLine.x, 4);
  EXPECT_EQ(Scene::progressLine.y, 187);
  EXPECT_EQ(media.presents, 1);  // the last line is shown at once
  // Image 0 is used by draw type 0 alone and gets one sprite, number 1. Image 1 is used by draw
  // type 2 and gets two, numbers 2 and 3, which are the values ImageSprite and ImageSecondSprite
  // return below.
  EXPECT_EQ(media.callsOf({"image", "sound", "texture"}),
            (std::vector<LoaderCall>{{"image", "a.bmp", 2}, {"image", "b.bmp", 2}, {"image", "b.bmp", 1},
                                     {"sound", "hit.wav", 1}}));
  EXPECT_EQ(Scene::imageCount, 2);
  EXPECT_EQ(Scene::ImageSprite(0), 1);
  EXPECT_EQ(Scene::ImageSecondSprite(0), 0);
  EXPECT_EQ(Scene::ImageSprite(1), 2);
  EXPECT_EQ(Scene::ImageSecondSprite(1), 3);
  EXPECT_EQ(Scene::ImageFlat(1)->recordIndex, 3);
  EXPECT_EQ(Scene::soundCount, 1);
  EXPECT_EQ(Scene::Sound(0), 0);
  EXPECT_EQ(Event::eventCount, 2);
  EXPECT_EQ(Scene::loadState.step, 0);

  // Without the loading line nothing is printed and the load frames present the picture.
  media.printed.clear();
  media.presents = 0;
  Engine::sLoadIf = 0;
  int frames = 0;
  EXPECT_EQ(LoadFrames(1, &frames), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(frames, 7);
  // Six of the seven frames present the picture; the one that completes the load does not.
  EXPECT_EQ(media.presents, 6);
  EXPECT_TRUE(media.printed.empty());
  EXPECT_EQ(Engine::engineBusy, 0);
  EXPECT_EQ(Engine::sceneLoadPending, 0);
}

TEST_F(SceneLoad, ImagesLoadInTheFormsTheirDrawTypesNeed) {
  struct Case {
    int32_t drawFn;
    bool first, second, texture;
  };
  // Each row gives a draw type and whether its image needs the first sprite, the second sprite and
  // a texture. Types 37 and 40 need nothing. A type without a rule of its own, even -3, gets both
  // sprites and no texture.
  const std::vector<Case> cases = {
      {0, true, false, false},  {1, true, false, false},  {8, true, false, false},  {15, true, false, false},
      {39, true, false, false}, {27, true, true, true},   {28, true, true, true},   {35, false, false, true},
      {41, false, false, true}, {48, false, false, true}, {37, false, false, false}, {40, false, false, false},
      {2, true, true, false},   {23, true, true, false},  {49, true, true, false},  {-3, true, true, false},
  };
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev.dat");
  gamedata::EventFile f;
  for (size_t k = 0; k < cases.size(); ++k) {
    s.add(1, gamedata::kImage3D, "img" + std::to_string(k) + ".png");
    // Every other entry is inactive, yet the expectations do not differ: an image's forms depend
    // on the draw types in the event file, whatever the state of the entry, since an event may be
    // activated later.
    Sprite(f, k, cases[k].drawFn, static_cast<int32_t>(k), k % 2 ? gamedata::kInactive : kActive);
  }
  // Images out of the table are no one's: no usage mark, no crash.
  Sprite(f, cases.size(), 0, -1);
  Sprite(f, cases.size() + 1, 2, 999);
  WriteScene(s);
  WriteEvents("ev.dat", f);
  Engine::s3DFlg = 1;
  ASSERT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);

  ASSERT_EQ(Scene::imageCount, static_cast<int32_t>(cases.size()));
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE("draw type " + std::to_string(cases[k].drawFn));
    EXPECT_EQ(Scene::ImageSprite(k) != 0, cases[k].first);
    EXPECT_EQ(Scene::ImageSecondSprite(k) != 0, cases[k].second);
    EXPECT_EQ(Scene::ImageFlat(k)->texture != 0, cases[k].texture);
    // Only draw types 27 and 28 with a texture get a flat at the completion.
    EXPECT_EQ(Scene::EventFlat(k) != 0, cases[k].texture && Scene::ImageFlat(k)->texture != 0);
  }
  for (const LoaderCall& c : media.callsOf({"image"})) EXPECT_EQ(c.arg, 1) << c.name;  // type 110: system memory
  for (const LoaderCall& c : media.callsOf({"texture"})) EXPECT_EQ(c.arg, 1) << c.name;
}

TEST_F(SceneLoad, TextureImagesWithoutThreeDAndTileMapTilesets) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev.dat").add(1, gamedata::kImage3D, "flat.png");
  s.add(1, gamedata::kImage, "tiles.bmp").add(1, gamedata::kImage, "tiles3d.bmp");
  // The map records stand after the images, although the tileset number in each map decides how
  // its image is loaded. The maps therefore have to be known before the loader reaches the images,
  // whatever the order in the scene file.
  s.add(1, gamedata::kMapFile, "a.map").add(1, gamedata::kMapFile, "b.map").add(1, gamedata::kMapFile, "c.map");
  WriteScene(s);
  services.files.put("a.map", gamedata::writeMapFile(gamedata::MapFile::make(2, 2, 16, 1, 4)));
  services.files.put("b.map", gamedata::writeMapFile(gamedata::MapFile::make(2, 2, 16, 2, 4)));
  services.files.put("c.map", gamedata::writeMapFile(gamedata::MapFile::make(2, 2, 16, 77, 4)));  // no such image
  gamedata::EventFile f;
  // Image 0 is asked for as a texture only. Without 3D there is no texture to make, so neither an
  // image nor a texture call appears for flat.png and its sprite stays 0.
  Sprite(f, 0, 35, 0);  // a texture-only draw type: with 3D off nothing is loaded
  auto tileMap = [&](size_t index, int32_t map, int32_t drawFn) {
    f.entry(index).kind = gamedata::kTileMap;
    f.entry(index).state = kActive;
    f.entry(index).setInt("b0", map).setInt("dDrawFn", drawFn);
  };
  tileMap(1, 0, 0);   // map a: tileset image 1, first sprite
  tileMap(2, 1, 4);   // map b: draw mode 4 without 3D: first sprite of image 2
  tileMap(3, 2, 0);   // map c: tileset outside the image table
  tileMap(4, 9, 0);   // no map 9
  tileMap(5, -1, 0);  // nor map -1
  WriteEvents("ev.dat", f);
  ASSERT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(media.callsOf({"image", "texture"}),
            (std::vector<LoaderCall>{{"image", "tiles.bmp", 2}, {"image", "tiles3d.bmp", 2}}));
  EXPECT_EQ(Scene::ImageSprite(0), 0);
  EXPECT_EQ(Scene::mapCount, 3);
  EXPECT_TRUE(Scene::EventFlatTable.empty());  // 3D off: no flats at all
}

TEST_F(SceneLoad, ThreeDTileMapsAndTexturelessFlatDrawTypes) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev.dat").add(1, gamedata::kImage3D, "tiles.png").add(1, gamedata::kImage, "plain.bmp");
  s.add(1, gamedata::kMapFile, "m.map");
  WriteScene(s);
  services.files.put("m.map", gamedata::writeMapFile(gamedata::MapFile::make(2, 2, 16, 0, 4)));
  gamedata::EventFile f;
  f.entry(0).kind = gamedata::kTileMap;
  f.entry(0).state = kActive;
  // With 3D on, draw type 5 makes the tile map use its tileset as a texture, so tiles.png gets no
  // sprite. Image 1 is of the plain type: draw type 27 still gives it both sprites, and the
  // texture it also asks for is left out.
  f.entry(0).setInt("b0", 0).setInt("dDrawFn", 5);
  Sprite(f, 1, 27, 1);  // a plain image has no texture: no flat
  Sprite(f, 2, 36, 1);  // nor for a texture-only draw type
  WriteEvents("ev.dat", f);
  Engine::s3DFlg = 1;
  ASSERT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(media.callsOf({"image", "texture", "flat"}),
            (std::vector<LoaderCall>{{"texture", "tiles.png", 1}, {"image", "plain.bmp", 2}, {"image", "plain.bmp", 1},
                                     {"flat", "", 1}}));
  ASSERT_EQ(Scene::EventFlatTable.size(), 3u);
  EXPECT_NE(Scene::EventFlat(0), 0);
  EXPECT_EQ(Scene::EventFlat(1), 0);
  EXPECT_EQ(Scene::EventFlat(2), 0);
  // Index 3 is past the three events, and the lookup answers 0 for it as for an event without a
  // flat.
  EXPECT_EQ(Scene::EventFlat(3), 0);
}

TEST_F(SceneLoad, AudioNamesChooseTheirPlayer) {
  struct Case {
    const char* name;
    int32_t type;
  };
  // The extension is searched for anywhere in the name, in all lower or all upper case only:
  // x.oggy is type 3, but bgm.Ogg falls through to type 1. The tune extensions are tried before
  // .ogg, so a.ogg.ptcop is type 2. The dot belongs to the match, which leaves plain ogg at type
  // 1.
  const std::vector<Case> cases = {
      {"bgm.ogg", 3},         {"BGM.OGG", 3},        {"bgm.Ogg", 1},          {"song.ptcop", 2},
      {"SONG.PTCOP", 2},      {"song.PtCop", 1},     {"song.pttune.bak", 2},  {"SONG.PTTUNE", 2},
      {"a.ogg.ptcop", 2},     {"movie.mpg", 1},      {"ogg", 1},              {"x.oggy", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Scene::AudioTypeOf(c.name), c.type) << c.name;

  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev.dat").add(1, gamedata::kAudio, "bgm.OGG");
  s.add(1, gamedata::kAudio, "theme.pttune").add(1, gamedata::kAudio, "movie.mpg");
  WriteScene(s);
  WriteEvents("ev.dat", gamedata::EventFile{});
  ASSERT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(media.callsOf({"ogg", "media", "volume"}),
            (std::vector<LoaderCall>{{"ogg", "bgm.OGG", 1}, {"media", "movie.mpg", 1}, {"volume", "", -9999}}));
  // All three records take an entry, in file order, whichever player they go to. The tune's entry
  // keeps its file name, and the first media file gets slot 0 although it is the third audio
  // record.
  ASSERT_EQ(Scene::audioCount, 3);
  EXPECT_EQ(Scene::AudioAt(0)->type, 3);
  EXPECT_NE(Scene::AudioAt(0)->stream, nullptr);
  EXPECT_EQ(Scene::AudioAt(1)->type, 2);
  EXPECT_EQ(std::string(Scene::AudioAt(1)->fileName), "theme.pttune");
  EXPECT_EQ(Scene::AudioAt(2)->type, 1);
  EXPECT_EQ(Scene::AudioAt(2)->mediaSlot, 0);
  EXPECT_EQ(Scene::AudioAt(3), nullptr);
}

TEST_F(SceneLoad, VariablesCarryOverToEntriesThatCanTakeThem) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev1.dat").add(2, gamedata::kEventFile, "ev2.dat");
  WriteScene(s);
  gamedata::EventFile one;
  // Entry 7 is the one whose variables should be kept: it is active and has cDataCp set. One value
  // of each variable group is filled in, including b63 at the far end, so a group left out of the
  // copy would be noticed.
  Sprite(one, 7, 0, 0).setInt("cDataCp", 1).setInt("i3", 33).setFloat("f11", 1.5f).setInt("b63", -4).setInt("l0", 8);
  Sprite(one, 5, 0, 0, gamedata::kInactive).setInt("cDataCp", 1).setInt("i0", 5);  // not processed: not kept
  Sprite(one, 6, 0, 0).setInt("i0", 6);                                              // cDataCp 0: not kept
  one.entry(3).kind = gamedata::kDataHolder;
  one.entry(3).state = gamedata::kDataHolderState;
  // The data holder's whole body is carried over, not just its variables. The offset is in bytes,
  // so 40 is words[10] in the engine's table.
  one.entry(3).setWord(40, 99);
  WriteEvents("ev1.dat", one);

  struct Case {
    const char* what;
    int32_t kind7, state7, kind3, count;
    bool varsKept, bodyKept;
  };
  // Both the old and the new entry have a say. The new entry 7 has to be of a kind that takes
  // variables and in a state that is processed; the new entry 3 has to be a data holder again. The
  // last two rows have tables without entry 7, or without both, and nothing may be written past
  // their end.
  const std::vector<Case> cases = {
      {"stopped sprite, data holder", kSprite, gamedata::kStopped, gamedata::kDataHolder, 10, true, true},
      {"active layer, inactive holder", gamedata::kLayer, kActive, gamedata::kDataHolder, 10, true, true},
      {"emitter, sprite at 3", gamedata::kEmitter, kActive, kSprite, 10, false, false},
      {"paused emitter", gamedata::kPausedEmitter, kActive, gamedata::kDataHolder, 10, false, true},
      {"not processed", kSprite, 201, gamedata::kDataHolder, 10, false, true},
      {"new table too short", kSprite, kActive, gamedata::kDataHolder, 6, false, true},
      {"new table shorter still", kSprite, kActive, gamedata::kDataHolder, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gamedata::EventFile two;
    // Fixes the table's length before the entries are filled in; the guards below keep later calls
    // from making it longer.
    two.entry(static_cast<size_t>(c.count - 1));
    if (c.count > 7) two.entry(7).kind = c.kind7, two.entry(7).state = c.state7;
    if (c.count > 3) two.entry(3).kind = c.kind3, two.entry(3).state = 100, two.entry(3).setWord(40, 1);
    // Entries 5 and 6 were not kept from scene 1, so the 50 and 60 of the new file must still be
    // there after the load.
    if (c.count > 5) Sprite(two, 5, 0, 0).setInt("i0", 50);
    if (c.count > 6) Sprite(two, 6, 0, 0).setInt("i0", 60);
    WriteEvents("ev2.dat", two);

    // Scene 1 is loaded again for each case, so the values to carry over are fresh and not those
    // left by the previous case.
    ASSERT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);
    ASSERT_EQ(LoadFrames(2), Scene::LoadFrameResult::Complete);
    ASSERT_EQ(Event::eventCount, c.count);
    if (c.count > 7) {
      const ObjectRecord& o = Event::EventTable[7].body.obj;
      EXPECT_EQ(o.i[3] == 33 && o.f[11] == 1.5f && o.b[63] == -4 && o.l[0] == 8, c.varsKept);
      if (!c.varsKept) {
        EXPECT_EQ(o.i[3], 0);
      }
    }
    if (c.count > 3) {
      EXPECT_EQ(Event::EventTable[3].body.words[10], c.bodyKept ? 99 : 1);
    }
    if (c.count > 6) {
      EXPECT_EQ(Event::EventTable[5].body.obj.i[0], 50);
      EXPECT_EQ(Event::EventTable[6].body.obj.i[0], 60);
    }
  }
}

TEST_F(SceneLoad, MissingMapShowsItsOwnMessageAndTheLoadRunsToItsEnd) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kMapFile, "gone.map").add(1, gamedata::kEventFile, "ev.dat").add(1, gamedata::kImage, "a.bmp");
  WriteScene(s);
  gamedata::EventFile f;
  Sprite(f, 0, 0, 0);
  WriteEvents("ev.dat", f);
  int frames = 0;
  EXPECT_EQ(LoadFrames(1, &frames), Scene::LoadFrameResult::ShutDown);
  // Three records and the three further calls make six frames, the same as for a load without a
  // failure. The quit request is acted on only when the load has ended.
  EXPECT_EQ(frames, 3 + 3);
  EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{kMapFailed});
  EXPECT_EQ(Engine::quitRequest, 1);
  EXPECT_EQ(Engine::sceneLoadPending, 0);
  // The missing map still takes its place in the table as a map without cells, so the numbers of
  // maps behind it would not shift.
  EXPECT_EQ(Scene::mapCount, 1);
  EXPECT_EQ(Scene::MapAt(0)->CellCount(), 0);
  EXPECT_EQ(media.callsOf({"image"}).size(), 1u);  // the records still loaded
}

TEST_F(SceneLoad, EventDataFailuresEndTheLoadWithTheSceneMessage) {
  struct Case {
    const char* what;
    gamedata::SceneFile scene;
    int32_t sceneNumber;
    std::vector<std::string> boxes;
  };
  gamedata::SceneFile missing, none, bothWays;
  missing.add(3, gamedata::kImage, "a.bmp").add(3, gamedata::kEventFile, "absent.dat");
  none.add(3, gamedata::kImage, "a.bmp");
  // The second event file could be read, but the load still fails: one missing file is enough.
  bothWays.add(3, gamedata::kEventFile, "absent.dat").add(3, gamedata::kEventFile, "ok.dat");
  WriteEvents("ok.dat", gamedata::EventFile{});
  const std::vector<Case> cases = {
      {"event file missing", missing, 3, {kEventOpenFailed, SceneFailed(3)}},
      {"no event data record", none, 3, {SceneFailed(3)}},
      {"scene not in the file", none, 8, {SceneFailed(8)}},
      {"one of two event files missing", bothWays, 3, {kEventOpenFailed, SceneFailed(3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.boxes.boxes.clear();
    // The failed load before left a quit request and its boxes behind. WriteScene asserts that
    // there is no request, and the box texts are compared whole.
    Engine::quitRequest = 0;
    WriteScene(c.scene);
    int frames = 0;
    EXPECT_EQ(LoadFrames(c.sceneNumber, &frames), Scene::LoadFrameResult::ShutDown);
    // Event data is dealt with in the first frames, so the load ends at the second one and image
    // a.bmp, though it stands before the event record, is never loaded.
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(services.boxes.texts(), c.boxes);
    EXPECT_EQ(Engine::sceneLoadPending, 0);
    EXPECT_EQ(Scene::loadState.step, 0);
    EXPECT_TRUE(media.callsOf({"image"}).empty());
  }
}

TEST_F(SceneLoad, ASecondEventFileReplacesTheFirst) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "a.dat").add(1, gamedata::kEventFile, "b.dat");
  WriteScene(s);
  gamedata::EventFile a, b;
  a.entry(2);
  // Five entries against the three of a.dat, so the count tells which of the two tables is in
  // place at the end.
  b.entry(4).state = 400;
  WriteEvents("a.dat", a);
  WriteEvents("b.dat", b);
  ASSERT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(Event::eventCount, 5);
  EXPECT_EQ(Event::EventTable[4].EventState, 400);
}

TEST_F(SceneLoad, AFailedWaveSoundEndsTheProgramAfterTheLoad) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev.dat").add(1, gamedata::kSound, "bad.wav").add(1, gamedata::kSound, "ok.wav");
  WriteScene(s);
  WriteEvents("ev.dat", gamedata::EventFile{});
  media.failing = {"bad.wav"};
  EXPECT_EQ(LoadFrames(1), Scene::LoadFrameResult::ShutDown);
  EXPECT_TRUE(services.boxes.boxes.empty());  // the sound layer reports its own failures
  EXPECT_EQ(Scene::soundCount, 2);
  // The failed sound keeps number 0 with the value -1, so the events' sound numbers still fit. The
  // next sound is number 1 and holds slot 0, the first one the loader handed out.
  EXPECT_EQ(Scene::Sound(0), -1);
  EXPECT_EQ(Scene::Sound(1), 0);
}

TEST_F(SceneLoad, WithoutMediaLoadersRecordsAreCountedAndSkipped) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev.dat").add(1, gamedata::kSound, "a.wav").add(1, gamedata::kImage, "a.bmp");
  s.add(1, gamedata::kAudio, "a.ogg").add(1, gamedata::kAudio, "a.mpg").add(1, gamedata::kFontName, "Gothic");
  WriteScene(s);
  gamedata::EventFile f;
  Sprite(f, 0, 0, 0);
  WriteEvents("ev.dat", f);
  // The loaders are put back before the first check, so the release in TearDown goes through the
  // recording ones again.
  const Scene::Loaders saved = Scene::loaders;
  Scene::loaders = {};
  const Scene::LoadFrameResult r = LoadFrames(1);
  Scene::loaders = saved;
  EXPECT_EQ(r, Scene::LoadFrameResult::Complete);
  EXPECT_EQ(Engine::quitRequest, 0);
  // The counts go up although nothing was loaded, which keeps the numbers used by events valid;
  // the entries hold -1, 0 or kNoMediaSlot instead of a handle. No loader at all is not a failure,
  // unlike a loader that reports one.
  EXPECT_EQ(Scene::soundCount, 1);
  EXPECT_EQ(Scene::Sound(0), -1);
  EXPECT_EQ(Scene::imageCount, 1);
  EXPECT_EQ(Scene::ImageSprite(0), 0);
  EXPECT_EQ(Scene::audioCount, 2);
  EXPECT_EQ(Scene::AudioAt(1)->mediaSlot, Scene::kNoMediaSlot);
  EXPECT_EQ(std::string(Scene::FontNameOf(0)), "Gothic");
}

TEST_F(SceneLoad, SceneChangeReleasesEverythingOfThePreviousScene) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev1.dat").add(1, gamedata::kImage3D, "tex.png").add(1, gamedata::kImage, "a.bmp");
  s.add(1, gamedata::kSound, "a.wav").add(1, gamedata::kAudio, "bgm.ogg").add(1, gamedata::kAudio, "mv.avi");
  s.add(1, gamedata::kAudio, "t.ptcop").add(1, gamedata::kMapFile, "m.map").add(1, gamedata::kTextFile, "t.txt");
  s.add(1, gamedata::kSaveName, "slot.dat").add(1, gamedata::kFontName, "Mincho");
  s.add(2, gamedata::kEventFile, "ev2.dat");
  WriteScene(s);
  gamedata::EventFile one;
  Sprite(one, 0, 27, 0);
  Sprite(one, 1, 2, 1);
  WriteEvents("ev1.dat", one);
  WriteEvents("ev2.dat", gamedata::EventFile{});
  services.files.put("m.map", gamedata::writeMapFile(gamedata::MapFile::make(3, 3, 8, 1, 2)));
  // Each %% ends one text, so this file holds two, a and b.
  services.files.put("t.txt", std::string_view("a%%b%%"));
  Engine::s3DFlg = 1;
  int particleFrees = 0;
  // The hook takes a lambda without captures, so the local counter is reached through a static
  // pointer. A call made after the event table is gone adds 100 instead of 1; the expected total
  // of 1 therefore means one call, made while the table still existed.
  static int* frees = nullptr;
  frees = &particleFrees;
  Scene::engineHooks.freeParticles = [] { *frees += Event::EventTable != nullptr ? 1 : 100; };

  ASSERT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(media.sprites.size(), 5u);  // texture, two sprites of image 0, two of image 1
  EXPECT_EQ(media.sounds.size(), 2u);   // the wave sound and the stream's sound
  EXPECT_EQ(media.streams, 1);
  EXPECT_EQ(media.media.size(), 1u);
  EXPECT_EQ(media.flats.size(), 1u);
  EXPECT_EQ(Scene::textCount, 2);
  EXPECT_EQ(Scene::mapCount, 1);
  EXPECT_EQ(std::string(Scene::SaveNameOf(0)), "slot.dat");

  // Key, pad and input-bit values are set so that the release has something to clear. Next moves
  // the random state away from the seed, and dHalfAB is turned off, so that going back to 1234 and
  // 1 can be seen.
  Engine::sKArwU = Engine::sKey_C = 1;
  Engine::PadTable[6].X = 500;
  Engine::PadTable[1].buttons[11] = 1;
  Engine::PadTable[1].Z = 9;  // not an input the release clears
  Engine::lastInputBits = 0x55;
  Random::randomSeed = 1234;
  Random::Next();
  Engine::dHalfAB = 0;
  const int tunesBefore = media.tuneReleases;

  ASSERT_EQ(LoadFrames(2), Scene::LoadFrameResult::Complete);
  EXPECT_TRUE(media.sprites.empty());
  EXPECT_TRUE(media.sounds.empty());
  EXPECT_EQ(media.streams, 0);
  EXPECT_TRUE(media.media.empty());
  EXPECT_TRUE(media.flats.empty());
  EXPECT_EQ(media.tuneReleases, tunesBefore + 1);
  EXPECT_EQ(particleFrees, 1);
  EXPECT_EQ(Scene::imageCount + Scene::soundCount + Scene::audioCount + Scene::mapCount + Scene::textCount +
                Scene::saveNameCount + Scene::fontNameCount,
            0);
  EXPECT_TRUE(Scene::ImageTable.empty() && Scene::AudioTable.empty() && Scene::MapTable.empty());
  EXPECT_EQ(Scene::SaveNameOf(0), nullptr);
  EXPECT_EQ(Engine::sKArwU + Engine::sKey_C + Engine::PadTable[6].X + Engine::PadTable[1].buttons[11], 0);
  EXPECT_EQ(Engine::PadTable[1].Z, 9);
  EXPECT_EQ(Engine::lastInputBits, 0);
  EXPECT_EQ(Random::state, 1234u);
  EXPECT_EQ(Engine::dHalfAB, 1);

  // The release order: flats, textures, sprites, audio, sounds, then the rest.
  std::vector<std::string> order;
  // Collects the names of release and close calls and merges repeats, so the counts do not matter.
  // Textures are released with the same call as sprites and merge with them. release-sound appears
  // twice: once for the stream's own sound after close-ogg, and once for the wave sounds at the
  // end.
  for (const LoaderCall& c : media.calls)
    if (c.op.rfind("release", 0) == 0 || c.op.rfind("close", 0) == 0)
      if (order.empty() || order.back() != c.op) order.push_back(c.op);
  EXPECT_EQ(order, (std::vector<std::string>{"release-flat", "release-sprite", "close-ogg", "release-sound",
                                             "close-media", "release-sound"}));
  Scene::engineHooks.freeParticles = nullptr;
}

TEST_F(SceneLoad, ColourKeysFollowTheSceneKeyWord) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev.dat").add(1, gamedata::kImage, "a.bmp").add(1, gamedata::kImage, "never.bmp");
  s.add(1, gamedata::kImage3D, "t.png");
  WriteScene(s);
  Engine::workSprite = 50;
  Engine::s3DFlg = 1;
  struct Case {
    int mode;
    std::vector<LoaderCall> keys;
  };
  // Sprites: a.bmp 1 and 2; never.bmp is not loaded (draw type 40); t.png texture 3, sprites 4 and 5.
  const std::string k = std::to_string(0x302010);
  // Keys go to the first sprites of all images, then to the second sprites, then to the work
  // sprite 50. Mode 0 uses black and mode 2 the scene's colour. Mode 1 takes each sprite's own
  // pixel, but gives the work sprite the scene's colour and reads the texture key from sprite 4,
  // made from the same image. Mode 3 sets no key at all.
  const std::vector<Case> cases = {
      {0, {{"key", "0", 1}, {"key", "0", 4}, {"key", "0", 2}, {"key", "0", 5}, {"key", "0", 50},
           {"texture-key", "0,0,0", 0}, {"key-to-alpha", "", 3}}},
      {1, {{"key-pixel", "", 1}, {"key-pixel", "", 4}, {"key-pixel", "", 2}, {"key-pixel", "", 5}, {"key", k, 50},
           {"top-left", "", 4}, {"texture-key", "17,34,51", 0}, {"key-to-alpha", "", 3}}},
      {2, {{"key", k, 1}, {"key", k, 4}, {"key", k, 2}, {"key", k, 5}, {"key", k, 50},
           {"texture-key", "16,32,48", 0}, {"key-to-alpha", "", 3}}},
      {3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    gamedata::EventFile f;
    Sprite(f, 0, 2, 0);
    Sprite(f, 1, 40, 1);
    Sprite(f, 2, 27, 2);
    f.view = {-5, 10, 999, 200, gamedata::SceneView::key(c.mode, 0x10, 0x20, 0x30)};
    WriteEvents("ev.dat", f);
    // Sprite numbers start again at 1 for each mode, because the expected calls name them.
    media.nextSprite = 1;
    media.calls.clear();
    ASSERT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);
    EXPECT_EQ(media.callsOf({"key", "key-pixel", "top-left", "texture-key", "key-to-alpha"}), c.keys);
    // The view runs from -5 to 999 across. The clip is cut to 0 and 320, while the viewport takes
    // the numbers unchanged.
    EXPECT_EQ(media.callsOf({"clip", "viewport"}),
              (std::vector<LoaderCall>{{"clip", "0,10,320,200", 0}, {"viewport", "-5,10,999,200", 0}}));
  }
}

TEST_F(SceneLoad, StateAndSaveReadsAfterTheLoad) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev.dat");
  WriteScene(s);
  gamedata::EventFile f;
  f.entry(3);
  WriteEvents("ev.dat", f);
  static std::vector<std::string> reads;
  static int32_t answer;
  reads.clear();
  answer = 1;
  // The hook has no captures, so it records into statics, which are reset above in case the test
  // runs more than once in a process. A null name stands for the current save slot.
  Scene::engineHooks.readSave = [](const char* name) {
    reads.push_back(name ? name : "(slot)");
    return answer;
  };

  Engine::reloadPending = 1;
  Engine::loadRequest = 1;  // the state file goes first; the request waits for the next load
  EXPECT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(Engine::reloadPending, 0);
  EXPECT_EQ(Engine::loadRequest, 1);
  EXPECT_TRUE(Scene::AcceptsSavedEntryCount(4));
  EXPECT_FALSE(Scene::AcceptsSavedEntryCount(5));
  EXPECT_TRUE(Scene::AcceptsSavedEntryCount(3));  // saved before the event file grew
  EXPECT_TRUE(Scene::AcceptsSavedEntryCount(0));
  EXPECT_FALSE(Scene::AcceptsSavedEntryCount(-1));

  // The request left over from the first load is handled now and fails. It is cleared all the
  // same, and the message differs from the one for the state file tested next.
  answer = 0;
  EXPECT_EQ(LoadFrames(1), Scene::LoadFrameResult::ShutDown);
  EXPECT_EQ(Engine::loadRequest, 0);
  EXPECT_EQ(reads, (std::vector<std::string>{"tketemp.bin", "(slot)"}));
  EXPECT_EQ(services.boxes.texts(),
            std::vector<std::string>{"データの読込みに失敗しました。\nアプリケーションを終了します。"});

  Engine::quitRequest = 0;
  services.boxes.boxes.clear();
  Engine::reloadPending = 1;
  EXPECT_EQ(LoadFrames(1), Scene::LoadFrameResult::ShutDown);
  EXPECT_EQ(services.boxes.texts(),
            std::vector<std::string>{"一時退避データの読込みに失敗しました。\nアプリケーションを終了します。"});
  Scene::engineHooks.readSave = nullptr;
  Event::ReleaseTable();
  // Without an event table even a count of 0 is refused, though it was accepted while the table
  // existed.
  EXPECT_FALSE(Scene::AcceptsSavedEntryCount(0));
}

TEST_F(SceneLoad, SaveSlotNamesStayInsideTheGameFolder) {
  struct Case {
    std::string name;
    bool plain;
  };
  // A name may have folders, with either separator, as long as it stays relative. A .. is refused
  // only where it is a whole path part, so a..b.dat passes. A drive letter is refused with or
  // without a separator behind it, and so is an empty name.
  const std::vector<Case> cases = {
      {"slot1.dat", true},
      {"save\\slot2.dat", true},
      {"save/slot3.dat", true},
      {gamedata::toCp932("表.dat"), true},  // its trail byte is 0x5C, no separator
      {"..\\up.dat", false},
      {"save/../../up.dat", false},
      {"..", false},
      {"/etc/passwd", false},
      {"\\root.dat", false},
      {"C:\\x.dat", false},
      {"C:x.dat", false},
      {"", false},
      {"a..b.dat", true},
  };
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev.dat");
  for (const Case& c : cases) {
    EXPECT_EQ(Scene::IsPlainGameName(c.name), c.plain) << c.name;
    if (!c.name.empty()) s.add(1, gamedata::kSaveName, c.name);
  }
  WriteScene(s);
  WriteEvents("ev.dat", gamedata::EventFile{});
  ASSERT_EQ(LoadFrames(1), Scene::LoadFrameResult::Complete);
  int32_t slot = 0;
  for (const Case& c : cases) {
    // The empty name was not put into the scene file, so it has no slot. Refused names do have
    // one: the lookup returns null for it and the slots behind keep their numbers.
    if (c.name.empty()) continue;
    const char* name = Scene::SaveNameOf(slot++);
    if (c.plain) {
      EXPECT_EQ(name ? std::string(name) : "(none)", c.name);
    } else {
      EXPECT_EQ(name, nullptr) << c.name;
    }
  }
  EXPECT_EQ(Scene::SaveNameOf(slot), nullptr);
  EXPECT_EQ(Scene::SaveNameOf(-1), nullptr);
}

}  // namespace
