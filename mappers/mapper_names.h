#pragma once

#include <array>
#include <string>

namespace ombrix {

class FieldPanel;
class Prompts;

// Entry k is the name of mapper k - 1, for the mappers 0 to 4095 NES 2.0 can
// number; entry 0 stays empty, and so does a mapper no file names.
using MapperNames = std::array<std::string, 4097>;

// The file that names mappers 256 to 4095, beside mappers.dat: a line a
// mapper, its number and its name ("300,190-in-1 multicart"), numbers rising.
inline constexpr const char* highMapperNamesFile = "mappers-above-255.dat";

// Reads the first 256 fields of the mapper name file. A missing, unreadable or
// short file shows "mappers.dat not found" and gives "unknown" for mappers 0
// to 255. The names above 255 come from highMapperNamesFile in the same
// folder; without it, or when it cannot be read whole, they stay empty and
// nothing is said: the window and every script work without them.
MapperNames LoadMapperNames(const std::string& path, Prompts& prompts);

// LoadMapperNames from "mappers.dat" in the directory of the running program,
// else in the data folder of its installation; the names above 255 likewise.
MapperNames LoadMapperNames(Prompts& prompts);

// Puts the name for the panel's mapper text into `mapname`: the entry at the
// mapper value plus 1, rounded half to even; empty when there is no such entry.
void ShowMapperName(FieldPanel& panel, const MapperNames& names);

// Runs ShowMapperName inside every assignment of the panel's mapper text. The
// table must outlive the panel.
void ConnectMapperNames(FieldPanel& panel, const MapperNames& names);

}  // namespace ombrix
