#pragma once

#include <string>
#include <string_view>

// The file a recording goes into. It never replaces a file by accident:
// without overwrite an existing file is refused, and with it the old file
// is emptied only by begin(), once there is something to record, so that
// a recording that never starts leaves the old one as it was. Writes go
// straight to the file (no buffer of its own), and into a regular file all
// of a text or none of it, so what was written is on disk in whole lines
// whenever the recording stops, a full disk included.
class RecordingFile
{
public:
    RecordingFile() = default;
    ~RecordingFile();
    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    // Opens path for writing. Returns 0 or a negative errno: -EEXIST when
    // the file exists and overwrite is false.
    int open(const std::string &path, bool overwrite);
    // Empties the file, when it existed before open(). 0 or a negative errno.
    int begin();
    // Writes all of text. 0 or a negative errno (-ENOSPC, -EIO, ...); on
    // an error the file is cut back to what it held before, when it can
    // be (a regular file).
    int write(std::string_view text);
    // Closes the file; with discard, removes it when open() made it.
    void close(bool discard = false);

    bool isOpen() const { return m_fd >= 0; }
    const std::string &path() const { return m_path; }

    // "cannot write FILE: REASON", or for -EEXIST the way to overwrite.
    static std::string errorText(const std::string &path, int error);

private:
    int m_fd = -1;
    std::string m_path;
    bool m_created = false; // open() made the file
};
