#pragma once
// Finding devices on the network: where the search sends (search_plan.h), the search
// itself (device_search.h) and what it tells the operator about what it tried and found
// (search_report.h). A search that finds nothing can say why.

#include "link/device_search.h"
#include "link/search_plan.h"
#include "link/search_report.h"
