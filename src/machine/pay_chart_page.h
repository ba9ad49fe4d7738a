#pragma once
// The pay chart page of a machine: its artwork (title, close button) with the rows drawn at run
// time from the machine's pay rules, so that the chart can never disagree with what it pays.
#include "platform/display_object.h"
#include "platform/runtime.h"
#include "rules/machine_id.h"

namespace machine {

// A new page "<machine>Paychart" with its payRows filled, or null when the artwork has no chart
// for the machine. The page takes every tap that falls on it.
platform::DisplayObject::Ptr buildPayChartPage(platform::Runtime& rt, rules::MachineId id);

}  // namespace machine
