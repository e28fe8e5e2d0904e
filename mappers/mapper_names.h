#pragma once

#include <array>
#include <string>

namespace ombrix {

class FieldPanel;
class Prompts;

// Entry k is the name of mapper k - 1; entry 0 stays empty.
using MapperNames = std::array<std::string, 257>;

// Reads the first 256 fields of the mapper name file. A missing, unreadable or
// short file shows "mappers.dat not found" and gives "unknown" for every mapper.
MapperNames LoadMapperNames(const std::string& path, Prompts& prompts);

// LoadMapperNames from "mappers.dat" in the directory of the running program,
// else in the data folder of its installation.
MapperNames LoadMapperNames(Prompts& prompts);

// Puts the name for the panel's mapper text into `mapname`: the entry at the
// mapper value plus 1, rounded half to even; empty when there is no such entry.
void ShowMapperName(FieldPanel& panel, const MapperNames& names);

// Runs ShowMapperName inside every assignment of the panel's mapper text. The
// table must outlive the panel.
void ConnectMapperNames(FieldPanel& panel, const MapperNames& names);

}  // namespace ombrix
