/* The recording of platform calls: the test controls that start, take and
   stop it, and the one helper through which the Win32 surface records. */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/internal.h"
#include "host/testctl.h"

namespace {
// Keeps the recorded call lines in g_record for tests to start, take and stop. RecordCall formats
// a line and passes it to Record, which appends it only while g_recording is on. g_recordLock
// guards both and isn't recursive, so code holding it must not call RecordingOn or Record.
std::mutex g_recordLock;
bool g_recording = false;
std::vector<std::string> g_record;
} // namespace

namespace host {

bool RecordingOn()
{
    std::lock_guard<std::mutex> g(g_recordLock);
    return g_recording;
}

void RecordCall(const char* format, ...)
{
    // Spares the formatting while recording is off. Record checks again, since recording may stop
    // in between.
    if (!RecordingOn()) return;
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) std::vsnprintf(&line[0], (size_t)n + 1, format, again);
    va_end(again);
    hostctl::Record(line);
}

void ResetRecording()
{
    std::lock_guard<std::mutex> g(g_recordLock);
    g_recording = false;
    g_record.clear();
}

} // namespace host

using namespace host;

namespace hostctl {

void StartRecording()
{
    std::lock_guard<std::mutex> g(g_recordLock);
    g_record.clear();
    g_recording = true;
}

std::vector<std::string> StopRecording()
{
    std::lock_guard<std::mutex> g(g_recordLock);
    g_recording = false;
    std::vector<std::string> out;
    out.swap(g_record);
    return out;
}

std::vector<std::string> TakeRecording()
{
    std::lock_guard<std::mutex> g(g_recordLock);
    std::vector<std::string> out;
    out.swap(g_record);
    return out;
}

void Record(const std::string& line)
{
    std::lock_guard<std::mutex> g(g_recordLock);
    if (g_recording) g_record.push_back(line);
}

bool Recording()
{
    return RecordingOn();
}

std::string Hex(const char* bytes)
{
    return HexText(bytes);
}

} // namespace hostctl
