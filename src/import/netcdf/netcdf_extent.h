// The length a NetCDF file must have by its own header, checked before the
// library reads it: the NetCDF library reads the missing end of a cut-short
// classic file as zeros, and HDF5 refuses one with no word of what is
// missing.
#pragma once

#include <cstdint>
#include <string>

namespace tarven::import {

// What a file's header says of the file's length.
struct DeclaredExtent {
  std::uint64_t bytes = 0;  // the length the header implies (0: not known)
  std::string what;         // what ends there: "the end of variable \"tas\" in record 720"
};

// The length that the header of the file at path implies: for the classic
// formats (CDF-1, 64-bit offset, CDF-5) the end of the variable whose data
// reach farthest, from its begin offset, its size and the record count;
// for NetCDF-4 (HDF5) the end-of-file address of its superblock.  A classic
// header that ends before its own lists do, or declares sizes that
// overflow, is an ImportError naming the file and the place.
DeclaredExtent declared_extent(const std::string& path);

// An ImportError naming the file and what is missing unless the file at
// path is at least as long as its header says.
void check_netcdf_extent(const std::string& path);

}  // namespace tarven::import
