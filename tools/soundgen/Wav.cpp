/*
 * Assembles the 44-byte header and the samples in memory, low byte first through the Put helpers
 * whatever the host's byte order, then hands the whole image to the stream in one write.
 */
#include <cerrno>
#include <cstring>
#include <fstream>

#include "tools/soundgen/Synth.h"

namespace soundgen {
namespace {
void Put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::vector<char>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
// Copies exactly four characters and no terminator, so `tag` must hold at least four.
void PutTag(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}
}  // namespace

bool WriteWav(const std::string& file, const Buffer& b, std::string& error) {
    const uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // Counts the bytes after this field: 100 samples give 200 data bytes and 236 here.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kSampleRate);
    Put32(out, kSampleRate * 2);
    Put16(out, 2);   // block align
    Put16(out, 16);  // bits per sample
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float x : b) {
        // Clamping must precede the scaling: 1.5 would become 49151, which does not fit int16_t.
        // Full scale maps to ±32767.
        const float c = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot open " + file + " for writing: " + std::strerror(errno);
        return false;
    }
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) {
        error = "cannot write " + file + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace soundgen
