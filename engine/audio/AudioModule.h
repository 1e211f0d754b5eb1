// Registration of the audio module: its reflected types and the .wav / .ogg asset loaders.
#pragma once

namespace engine {
void RegisterAudioTypes();
}
