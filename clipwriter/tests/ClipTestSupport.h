// Shared by the movie tests: the process set-up of the viewer, the pydicom samples, the
// installed codec configuration folders, small DICOM images written with the toolkit,
// and ffprobe/ffmpeg read-back of the movies.
#pragma once

#include <string>
#include <vector>

class CDICOMImage;

namespace cliptest {

std::string Sample(const std::string& name);
bool HaveSamples();
bool HaveFfmpeg();
// The codec configuration folders that ship with the library.
std::string FirstPassFolder();
std::string SecondPassFolder();

// A DICOM file of grey 16-bit (or 8-bit) frames: pixel (x, y) of frame f is
// base + x + y * columns + f * step. MONOCHROME1 when asked; Frame Time written when not negative.
std::string WriteGreyImage(const std::string& path, int columns, int rows, int frames, bool monochrome1 = false,
                           double frameTimeMs = -1, int bits = 16, int base = 0, int step = 50);

// ffprobe's answer for the first video stream: format, codec, tag, size, frames read,
// rate, as "key=value" lines.
std::string Probe(const std::string& path);
std::string ProbeValue(const std::string& probe, const std::string& key);
// Every frame decoded to B, G, R rows (top row first); empty when ffmpeg fails.
std::vector<unsigned char> DecodeBgr(const std::string& path);
// Peak signal-to-noise ratio in dB of a decoded movie frame (top row first, B, G, R) against
// a rendered frame (bottom row first, B, G, R, rows of lineBytes); 99 when they are equal.
double FramePsnr(const unsigned char* movie, const unsigned char* rendered, int width, int height, size_t lineBytes);
// The bytes of a file at an offset.
std::string FileBytes(const std::string& path, size_t offset, size_t count);
// Leaves a decoded frame of the movie as a PNG in test-output for a person to look at.
void KeepFramePng(const std::string& movie, const std::string& name);

}  // namespace cliptest
