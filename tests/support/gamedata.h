// The game-data writer and its readers: scene files, event data files, maps, texts, and the
// plain-text description that the gamebuild tool takes.
#pragma once

#include "support/gamedata/bytes.h"
#include "support/gamedata/command_names.h"
#include "support/gamedata/description.h"
#include "support/gamedata/event_file.h"
#include "support/gamedata/map_text.h"
#include "support/gamedata/record_fields.h"
#include "support/gamedata/scene_file.h"
