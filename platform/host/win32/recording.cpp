/* The recording of platform calls and the timeline of moments, as the Win32
   surface writes them; the test controls start, read and stop them. */
#include <cstdarg>
#include <cstdio>

#include "host/internal.h"

namespace host {

Recording g_recording;

void RecordCall(const char* format, ...)
{
    if (!RecordingOn()) return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) std::vsnprintf(&line[0], (size_t)n + 1, format, again);
    va_end(again);
    std::lock_guard<std::mutex> g(g_recording.lock);
    if (g_recording.on) g_recording.lines.push_back(line);
}

bool RecordingOn()
{
    std::lock_guard<std::mutex> g(g_recording.lock);
    return g_recording.on;
}

bool TimelineOn()
{
    std::lock_guard<std::mutex> g(g_recording.lock);
    return g_recording.timelineOn;
}

void NoteMoment(double simMs, const std::string& what)
{
    std::lock_guard<std::mutex> g(g_recording.lock);
    if (g_recording.timelineOn) g_recording.timeline.push_back(NotedMoment{simMs, what});
}

void ResetRecording()
{
    std::lock_guard<std::mutex> g(g_recording.lock);
    g_recording.on = false;
    g_recording.lines.clear();
    g_recording.timelineOn = false;
    g_recording.timeline.clear();
}

} // namespace host
