// Registration of the game's audio types (sound library, sound objects, music, vibration).
#pragma once

namespace game {
void RegisterAudioTypes();
}
