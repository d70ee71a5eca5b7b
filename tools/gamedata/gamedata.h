// The game-data writer and its readers: scene files, event data files, maps, texts, the plain-text
// description that the gamebuild tool takes, and a reader of the saves the engine writes.
//
//   SceneFile s; s.add(1, kEventFile, "ev1.dat");           writeSceneFile(s)   readSceneFile(bytes)
//   EventFile f; f.entry(0).set("cInitX", 5).setLine(0, "Jump", ...);
//                                                          writeEventFile(f, faults)  readEventFile(bytes)
//   MapFile::make(w, h, cell, tileset, columns)            writeMapFile(m)     readMapFile(bytes)
//   TextFile{{"Hello", "World"}, "", false}                writeTextFile(t)    readTextFile(bytes)
//   parseDescription(text) -> GameData                     writeGameData(data, folder)
//   a save the engine wrote                                readSaveFile(bytes)
#pragma once

#include "gamedata/bytes.h"
#include "gamedata/command_names.h"
#include "gamedata/description.h"
#include "gamedata/event_file.h"
#include "gamedata/map_text.h"
#include "gamedata/record_fields.h"
#include "gamedata/save_file.h"
#include "gamedata/scene_file.h"
