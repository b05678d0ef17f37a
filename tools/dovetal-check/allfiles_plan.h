#pragma once
// The repair plan of the host's file database: the live records are those an
// entry of any key refers to whose section chain can be read and whose bytes
// are a file record; each keeps exactly the entries its fields give under
// the six keys. A record whose chain is broken beyond reading goes to the
// salvage file with what of it can be read, and leaves the data file and
// every key.
#include <string>
#include <vector>

#include "isam/engine.h"

struct SalvagedRecord {
  int32_t record = 0;
  std::string why;             // the finding that ended its walk, or why its bytes are no file record
  std::vector<uint8_t> bytes;  // what of it could be read
};

isam::RepairPlan PlanFromRecords(isam::IsamFile& file, std::vector<SalvagedRecord>& salvaged);

// Appends the records to the salvage file, forced to disk: for each its
// number, why, the fields its bytes reach (name, area) and the bytes in hex.
// Empty, or why it could not be written.
std::string WriteSalvageFile(const std::string& path, const std::vector<SalvagedRecord>& salvaged);
