// The event loop's heartbeat, for measuring from outside how long the loop is
// held: with QUILLET_TRACE_EVENT_LOOP set in the environment (to any value), a
// timer beats on the event loop every millisecond, and about every 100 ms a
// line tells the longest time between two beats since the line before:
//
//   event-loop <CLOCK_MONOTONIC ns> longest-gap=<ns>
//
// written to standard error. A gap far above the beat is a stall: the loop
// ran one piece of work (or waited) that long, and neither input nor paints
// were handled meanwhile. The benchmarks read the longest stall of a clipboard
// intake with it.
#pragma once

class QObject;

namespace quillet::engine {

// Starts the heartbeat on the calling thread's event loop when the
// environment asks for it; its timer is a child of `owner` and goes with it.
void startEventLoopTraceIfAsked(QObject* owner);

}  // namespace quillet::engine
