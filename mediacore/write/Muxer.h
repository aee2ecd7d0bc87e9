#pragma once

#include "PictureForm.h"
#include "StreamStartAlignment.h"
#include "base/FfmpegOwners.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mediacore {

// Writes packets into a container file: open(), add the streams, writeHeader(), write() packets in any
// stream order (interleaved here), finish() writes the trailer. Without finish() the file is incomplete; the
// caller removes it.
class Muxer {
public:
    // `stop`, when given, interrupts blocking writes.
    int open(const std::string& path, const AVOutputFormat* format, const std::atomic<bool>* stop = nullptr);

    // A stream fed by an encoder; returns its index or a negative error. `sourceTag`: the tag of the stream the
    // encoder stands in for (see keepHvc1Tag).
    int addStream(const AVCodecContext* encoder, unsigned sourceTag = 0);
    // States an encoded stream's HDR mastering display and light level, where `form` has them, for the container
    // to store with the stream (Matroska's colour element, MP4's mdcv and clli boxes). 0 or a negative AVERROR.
    int stateHdr(int streamIndex, const PictureForm& form);
    // A stream whose packets are copied from `source` unchanged; returns its index or a negative error.
    int addCopiedStream(const AVStream* source);

    AVStream* stream(int index) const { return _context->streams[index]; }
    // The output's context, for what is set before the header (chapters).
    AVFormatContext* context() const { return _context.get(); }
    const AVOutputFormat* format() const { return _format; }
    bool needsGlobalHeader() const { return _format->flags & AVFMT_GLOBALHEADER; }
    // AVI keeps only decoding order: every stream plays from its first packet, pictures as they leave the decoder.
    bool keepsPresentationTimes() const { return std::strcmp(_format->name, "avi") != 0; }

    int writeHeader();
    // Rescales the packet from packetTimeBase to the stream's and hands it to the interleaver (takes its data).
    int write(AVPacket* packet, int streamIndex, AVRational packetTimeBase);
    // An output stream's time base, final once the header is written.
    AVRational timeBase(int streamIndex) const { return _context->streams[streamIndex]->time_base; }
    int finish();
    // A copied video stream whose range ends where its source skips pictures (a camera's empty chunks) lasts to the
    // range's end, `endTicks` on `timeBase` as its packets were given: in AVI, which states a stream's length by its
    // chunks and keeps no length of a picture, empty chunks after its last picture up to there; elsewhere nothing.
    int lastUntil(int streamIndex, int64_t endTicks, AVRational timeBase);

    // Bytes in the file so far (the interleaver may still hold packets that are not counted).
    int64_t bytesWritten() const;
    // The bytes a packet of `bytes` for the output stream takes once written (H.264 pictures in a program stream
    // are padded to a pack).
    int64_t packetBytes(int streamIndex, int64_t bytes) const;

private:
    static int interrupted(void* flag);
    void keepPlainH264Tag(AVCodecParameters* par);
    void keepHvc1Tag(unsigned sourceTag, AVCodecParameters* par) const;
    void dropRepeatedParameters(AVPacket* packet) const;
    // Uncompressed pictures copied into Matroska, stored in a form it names (see the definition); a negative
    // AVERROR (logged) for pictures it cannot hold.
    int storeUncompressedInMatroska(AVCodecParameters* par);
    // MPEG-4 Part 2 copied into a container that keeps no decoder set-up (a transport or program stream) carries its
    // set-up (visual object sequence and object layer headers) in the stream, before each key picture.
    bool takesSetUpInBand(const AVCodecParameters* par) const;
    int putSetUpInBand(AVPacket* packet) const;

    // A copied FLAC stream keeps its source's STREAMINFO, whose sample count is the source's: the file's header is
    // given the count written (see finish()).
    int restateFlacLength();

    int hold(AVPacket* packet);
    // Empty chunks of a stream for its ticks [0, count): frames an AVI reader passes over, showing nothing yet.
    int writeEmptyFrames(int streamIndex, int64_t count);
    int release();
    int pass(AVPacket* packet);
    // Ogg states a picture's time as a count of pictures from the stream's start, which cannot go below 0: copied
    // pictures from the key picture before a range's start, timed before 0, were written with counts that wrap (a
    // stream starting 10^16 s in). Where the first picture starts before 0, every stream is moved later by as much,
    // as the writers of other containers move them, so that the sound stays beside its pictures.
    void liftPicturesBeforeZero(const AVPacket& first);
    // Ogg times a stream's first page back from its end, by the lengths of its packets, but the reader takes a first
    // page that is also the stream's last (its end flag set) as starting at 0: the sound of a short range that
    // starts after 0 (beside copied pictures from the key picture before the range) was read from 0, as far ahead of
    // its pictures as it starts after them. The first page of each sound stream ends after its first packets, so
    // that its end is never the stream's.
    int endFirstSoundPages();

    OutputContextPtr _context;
    const AVOutputFormat* _format = nullptr;
    std::string _path;

    // Where every stream plays from its own first packet (AVI), the first packets are held until it is known which
    // of them start where the video does (StreamStartAlignment); each stream then starts at time 0.
    bool _alignStarts = false;
    bool _released = false;
    std::vector<PacketPtr> _held;
    std::vector<StreamStartAlignment::Stream> _leads;
    int64_t _videoStartUs = INT64_MIN;  // less the frames the video waits
    int _waitingVideo = -1;             // the video stream that waits behind empty chunks
    int64_t _videoWaitTicks = 0;        // how many, in its time base
    std::vector<int64_t> _offsets;      // per stream, in its time base; INT64_MIN until its first packet is written
    std::vector<int64_t> _lastDts;      // per stream, in its time base as written; INT64_MIN before any
    int _copiedFlac = -1;               // the copied FLAC stream of a FLAC file; -1 when there is none
    int _picturesFromZero = -1;         // Ogg: the video stream until its first packet is written (see pass()); -1
    std::vector<int> _firstPagePackets; // Ogg: per sound stream, its packets written while its first page is open;
                                        // -1 once it is closed, and for other streams
    std::vector<bool> _setUpInBand;     // per stream: takesSetUpInBand
    std::vector<bool> _padded;          // per stream: ProgramStreamPictures::padded
    int64_t _flacSamples = 0;           // the samples of that stream written so far
};

} // namespace mediacore
