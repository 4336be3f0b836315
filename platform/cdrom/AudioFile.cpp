/*
 * Opens lossless audio through libsndfile and hands out its samples in the form a CD holds. open()
 * narrows the choice step by step, from the first bytes to the decoder, the format, the rate and
 * channels and the length, and builds an AudioFile only when all of them pass. read() then serves
 * any position, and seeks only when a request does not follow on from the last one. The decoder's
 * position and the sample buffer are shared by all reads of one object, so two threads must not
 * read from it at once.
 */
#include "platform/cdrom/AudioFile.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QtEndian>
#include <vector>

#include "platform/cdrom/Disc.h"
#include "platform/cdrom/Sndfile.h"

namespace cdrom {
namespace {

// An empty name marks a container that open() refuses.
QString FormatName(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_FLAC:
            return QStringLiteral("FLAC");
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
        case SF_FORMAT_W64:
            return QStringLiteral("WAVE");
        case SF_FORMAT_AIFF:
            return QStringLiteral("AIFF");
    }
    return {};
}

// Lossy formats (MP3, Ogg) decode too, but not to the samples of a disc: they are refused.
bool IsLossless(int format) {
    // The container alone does not settle this: a WAVE file can also hold compressed ADPCM, which
    // passes FormatName and is refused here.
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
            return true;
    }
    return false;
}

QString ChannelLayout(int channels) {
    switch (channels) {
        case 1:
            return QStringLiteral("mono");
        case 2:
            return QStringLiteral("stereo");
    }
    return QStringLiteral("%1 channels").arg(channels);
}

}  // namespace

// Owns the open decoder file, so every early return from open() closes it. The function table is
// only borrowed.
struct AudioFile::Handle {
    const Sndfile* sndfile = nullptr;
    SNDFILE* file = nullptr;
    std::vector<int32_t> wide;  // one read's samples as the decoder gives them
    ~Handle() {
        if (file) {
            sndfile->close(file);
        }
    }
};

AudioFile::AudioFile(std::unique_ptr<Handle> handle, int64_t samples)
    : handle_(std::move(handle)), samples_(samples) {}

// Defined here because the unique_ptr can destroy a Handle only where that type is complete.
AudioFile::~AudioFile() = default;

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path, QString* error,
                                           bool* decodable) {
    auto fail = [&](const QString& why) -> std::unique_ptr<AudioFile> {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    if (decodable) {
        *decodable = false;
    }
    // Only the kinds a disc is kept in reach the decoder, which would try MP3 and others on
    // anything else.
    QFile head(QString::fromStdString(path));
    if (!head.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read it (%1)").arg(head.errorString()));
    }
    // Twelve bytes reach through the type of a RIFF or FORM file: four of id, four of size, four
    // of type.
    const QByteArray start = head.read(12);
    head.close();
    // An ID3 tag may precede FLAC but also MP3, so the format is checked again once the decoder
    // has opened the file.
    if (!LooksLikeAudioFile(start) && !start.startsWith("ID3")) {
        return fail(QStringLiteral("not FLAC, WAVE or AIFF audio"));
    }
    QString unloadable;
    const Sndfile* sndfile = LoadSndfile(&unloadable);
    if (!sndfile) {
        return fail(unloadable);
    }
    SF_INFO info{};
    auto handle = std::make_unique<Handle>();
    handle->sndfile = sndfile;
    handle->file = sndfile->open(path.c_str(), SFM_READ, &info);
    // Set before the remaining checks, so a 48,000 Hz file is refused but still reported as
    // decodable.
    if (decodable) {
        *decodable = handle->file != nullptr;
    }
    if (!handle->file) {
        // With no file to ask about, libsndfile gives the reason for the last failed open.
        return fail(QStringLiteral("not audio that can be read (%1)")
                        .arg(QString::fromUtf8(sndfile->strerror(nullptr))));
    }
    const QString name = FormatName(info.format);
    if (name.isEmpty() || !IsLossless(info.format)) {
        return fail(QStringLiteral("not FLAC, WAVE or AIFF audio"));
    }
    if (info.samplerate != SampleRate || info.channels != Channels) {
        return fail(QStringLiteral("holds %1 audio of %2 Hz, %3; a disc's audio is 44,100 Hz "
                                   "stereo")
                        .arg(name, QLocale(QLocale::English).toString(info.samplerate),
                             ChannelLayout(info.channels)));
    }
    // SF_COUNT_MAX is libsndfile's mark for an unknown length, and read() needs a real one to find
    // the end.
    if (info.frames <= 0 || info.frames == SF_COUNT_MAX) {
        return fail(QStringLiteral("its %1 audio does not say how long it is").arg(name));
    }
    // Float files are scaled to full range; beyond it they clip rather than wrap.
    sndfile->command(handle->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The constructor is private, out of make_unique's reach.
    return std::unique_ptr<AudioFile>(new AudioFile(std::move(handle), info.frames));
}

int64_t AudioFile::read(int64_t sample, int64_t count, uint8_t* out) {
    if (sample < 0 || count <= 0) {
        return -1;
    }
    if (sample >= samples_) {
        return 0;
    }
    // Cut to what is left: 200 samples asked for at 900 of 1,000 become 100.
    count = std::min(count, samples_ - sample);
    if (sample != next_) {
        if (handle_->sndfile->seek(handle_->file, sample, SEEK_SET) != sample) {
            next_ = -1;  // unknown: the next read seeks again
            return -1;
        }
        next_ = sample;
    }
    std::vector<int32_t>& wide = handle_->wide;
    wide.resize(static_cast<size_t>(count) * Channels);
    const sf_count_t got = handle_->sndfile->readfInt(handle_->file, wide.data(), count);
    // The request lies within the stated length, so getting nothing is a failure and not the end.
    // The position is then in doubt, and -1 makes the next read seek.
    if (got <= 0) {
        next_ = -1;
        return -1;
    }
    // Counts what really came, since the decoder may give fewer than asked.
    next_ += got;
    // The decoder gives every width left-aligned in 32 bits: the top 16 are the disc's sample.
    for (sf_count_t i = 0; i < got * Channels; ++i) {
        // A 24-bit sample 0x123456 arrives as 0x12345600 and is stored as the bytes 34 12.
        qToLittleEndian(static_cast<int16_t>(wide[size_t(i)] >> 16), out + i * 2);
    }
    return got;
}

bool LooksLikeAudioFile(const QByteArray& head) {
    // Empty when head is too short, so a cut-off RIFF or FORM start does not match. The type also
    // keeps out other RIFF files, such as AVI.
    const QByteArray riffType = head.mid(8, 4);
    return head.startsWith("fLaC") ||
           ((head.startsWith("RIFF") || head.startsWith("RF64")) && riffType == "WAVE") ||
           (head.startsWith("FORM") && (riffType == "AIFF" || riffType == "AIFC"));
}

}  // namespace cdrom
