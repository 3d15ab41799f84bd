/* Test controls of the recording of platform calls and of the timeline. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

// Switches the recorded call lines and the timeline on and hands their contents to the test. Both
// live in g_recording under its one lock, and starting either one empties it first, so a test gets
// nothing noted earlier.
void StartRecording()
{
    std::lock_guard<std::mutex> g(g_recording.lock);
    g_recording.lines.clear();
    g_recording.on = true;
}

std::vector<std::string> StopRecording()
{
    std::lock_guard<std::mutex> g(g_recording.lock);
    g_recording.on = false;
    std::vector<std::string> out;
    out.swap(g_recording.lines);
    return out;
}

std::vector<std::string> TakeRecording()
{
    std::lock_guard<std::mutex> g(g_recording.lock);
    std::vector<std::string> out;
    // The swap takes the lines and empties the store in one step under the lock, so no line is
    // lost or given twice.
    out.swap(g_recording.lines);
    return out;
}

void StartTimeline()
{
    std::lock_guard<std::mutex> g(g_recording.lock);
    g_recording.timeline.clear();
    g_recording.timelineOn = true;
}

std::vector<Moment> Timeline()
{
    std::lock_guard<std::mutex> g(g_recording.lock);
    std::vector<Moment> out;
    for (const NotedMoment& m : g_recording.timeline) out.push_back(Moment{(uint64_t)m.simMs, m.what});
    return out;
}

} // namespace hostctl
