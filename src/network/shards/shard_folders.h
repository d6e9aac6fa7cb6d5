// The shard folders: laid out from the plan, each an ordinary tarven run
// (parameter file, station list, links to the data files), and cleaned and
// collected around each run.
#pragma once

#include <string>
#include <vector>

#include "network/plan/network.h"
#include "network/plan/plan.h"

namespace tarven::network {

// The parameter file of a shard: the template's settings with the shard's
// station count, then its data file names and station list name.
std::string shard_parameters(const Template& t, const std::vector<std::string>& names);

// Lays out the folders of the given shards, several at a time: parameter
// file, station list and data links, each written only when the folder
// does not hold it already; a failure throws WriteError.
void lay_out_shards(const Plan& p, const std::vector<Shard*>& shards);

// Removes what an earlier attempt of a shard left (its trails, exit status,
// summary, peak table and page, its reports and the files beside them, in
// the shard and in DIR/reports, and unfinished files), before it runs
// again; false with the reason in why when something cannot be removed.
bool clean_shard(const Plan& p, const Shard& s, std::string& why);

// The recorded exit status of a shard, or -1 when it has none.
int recorded_status(const Shard& s);

// Moves a finished shard's reports, and the band tables and pictures its
// options write beside those of analysed stations, into DIR/reports, none
// of them before all are in place; true when the shard finished with
// status 0, its summary holds a row for each report, its peak table is
// there when the plan asks for one and every file it should give is in
// DIR/reports.
bool collect_reports(const Plan& p, const Shard& s);

}  // namespace tarven::network
