// soundgen: synthesises every sound of the game into 16-bit WAV files. Runs as a build step; no
// audio is downloaded or recorded. All clips are normalised to one loudness (the loudest 50 ms
// RMS) with a peak ceiling; the mix between them is set by the volumes in the sound library.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "tools/soundgen/Sounds.h"

int main(int argc, char** argv) {
    CLI::App app{"Synthesises the game's sounds into WAV files"};
    std::string outDir;
    double targetDb = -16.0;
    bool report = false;
    app.add_option("--out", outDir, "Output folder (created if missing)")->required();
    app.add_option("--rms", targetDb, "Loudness target in dBFS (loudest 50 ms RMS)")
        ->check(CLI::Range(-40.0, -3.0));
    app.add_flag("--report", report, "Print length, RMS and peak of every file");
    CLI11_PARSE(app, argc, argv);

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const soundgen::SoundDef& def : soundgen::AllSounds()) {
        soundgen::Buffer buf = def.make();
        if (!def.loop) soundgen::FadeEnds(buf);
        soundgen::Normalize(buf, targetDb);
        const std::string file = (std::filesystem::path(outDir) / (def.name + ".wav")).string();
        std::string error;
        if (!soundgen::WriteWav(file, buf, error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
        if (report)
            std::printf("%-20s %6.3f s  rms %6.1f dB  peak %6.1f dB%s\n", def.name.c_str(),
                        double(buf.size()) / soundgen::kSampleRate,
                        soundgen::GainToDb(soundgen::WindowRms(buf)), soundgen::GainToDb(soundgen::Peak(buf)),
                        def.loop ? "  (loop)" : "");
    }
    return 0;
}
