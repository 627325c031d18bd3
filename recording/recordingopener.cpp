/*
 * Reads the file into a Recording and moves that into a new driver, which is made only after the
 * read has succeeded.
 */
#include "recordingopener.h"

#include "evemureader.h"

namespace RecordingOpener {

std::unique_ptr<RecordedJoysticks> open(const std::string &path, bool loop, std::string *error)
{
    Recording recording;
    EvemuReader::Error readError;
    if (!EvemuReader::readFile(path, &recording, &readError)) {
        *error = readError.text();
        return nullptr;
    }
    return std::make_unique<RecordedJoysticks>(std::move(recording), path, loop);
}

} // namespace RecordingOpener
