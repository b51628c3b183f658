/*
 * Encodes pictures and sound as they arrive and interleaves the packets into one file. Streams
 * holds the library state: open() builds it, addPicture() and addSound() fill its reusable frames
 * and pass them through send() to an encoder, and drain() moves the finished packets to the muxer.
 * finish() flushes what the encoders still hold and completes the file. The adding calls and
 * finish() dereference that state, so they need a successful open() first and must not follow
 * finish() or abandon().
 */
#include "capture/videofile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "capture/averror.h"

namespace capture {

namespace {

// The sound's bit rate: transparent for music at 44.1 or 48 kHz stereo.
constexpr int64_t audioBitRate = 192000;

// Levels grow as messages matter less, so anything above the warning level is dropped. The text is
// cut to fit `line`, and `prefix` set to 1 asks for the component's name in front.
void forwardMessage(void* component, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_WARNING) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(component, level, format, arguments, line, sizeof line, &prefix);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return;
    // One write per line, so lines from the encoder's threads do not interleave.
    const std::string out = "capture: " + text + "\n";
    std::fputs(out.c_str(), stderr);
}

}  // namespace

void routeLibraryMessages() { av_log_set_callback(forwardMessage); }

// Pointers start null and the library's free functions accept null, so destroying a half-built
// Streams is enough to clean up after a failure at any step of open().
struct VideoFile::Streams {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* converter = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    VideoSettings settings;
    int64_t pictureCount = 0;
    // Samples handed to the audio encoder so far, and how many wait in `sound`.
    int64_t soundSamples = 0;
    int pendingSamples = 0;
    bool headerWritten = false;
    bool ioOpen = false;

    ~Streams() {
        av_packet_free(&packet);
        av_frame_free(&sound);
        av_frame_free(&picture);
        sws_freeContext(converter);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        // The output is closed while `format` still exists, because the pointer to it lives there.
        // finish() closes it itself and clears ioOpen, so it is not closed twice.
        if (format && ioOpen) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Moves every packet the encoder has ready into the file.
    bool drain(AVCodecContext* codec, AVStream* stream, std::string& error) {
        for (;;) {
            const int received = avcodec_receive_packet(codec, packet);
            // Both are normal ends: the encoder needs more input, or it has been flushed and has
            // given its last packet.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received < 0) {
                error = "encoding failed: " + describeAvError(received);
                return false;
            }
            // The encoder counts in its own time base, and the muxer may have chosen another for
            // the stream when the header was written. At 60 fps, picture 3 becomes 50 in a stream
            // that counts milliseconds.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0) {
                error = "writing failed: " + describeAvError(written);
                return false;
            }
        }
    }

    // Gives the encoder one frame, or null to flush it, after which it takes no more. Draining
    // after every frame keeps its output from filling up, which would make it refuse the next one.
    bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& error) {
        const int sent = avcodec_send_frame(codec, frame);
        if (sent < 0) {
            error = "encoding failed: " + describeAvError(sent);
            return false;
        }
        return drain(codec, stream, error);
    }

    // Sends the `pendingSamples` gathered in `sound`. The timestamp is the position of the first
    // sample, since the time base is one sample: with frames of 1024 they run 0, 1024, 2048.
    bool sendSound(std::string& error) {
        sound->nb_samples = pendingSamples;
        sound->pts = soundSamples;
        soundSamples += pendingSamples;
        pendingSamples = 0;
        if (!send(audio, audioStream, sound, error)) return false;
        // The encoder may keep a reference to the frame's buffers.
        if (av_frame_make_writable(sound) < 0) {
            error = "out of memory";
            return false;
        }
        return true;
    }

    bool openVideo(std::string& error) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) {
            error = "this FFmpeg has no libx264 encoder";
            return false;
        }
        video = avcodec_alloc_context3(codec);
        video->width = settings.width;
        video->height = settings.height;
        video->time_base = AVRational{1, settings.fps};
        video->framerate = AVRational{settings.fps, 1};
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->gop_size = 2 * settings.fps;  // a key frame every two seconds, for seeking
        video->thread_count = settings.threads;
        video->color_range = AVCOL_RANGE_MPEG;
        video->colorspace = AVCOL_SPC_BT709;
        video->color_primaries = AVCOL_PRI_BT709;
        video->color_trc = AVCOL_TRC_BT709;
        video->flags |= AV_CODEC_FLAG_BITEXACT;
        // Such containers keep the codec's parameter data once in their header instead of in the
        // stream, and the encoder must know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video->priv_data, "preset", settings.preset.c_str(), 0);
        av_opt_set_double(video->priv_data, "crf", settings.quality, 0);
        // Lossless coding needs the High 4:4:4 profile; everything else stays within High,
        // which every common player decodes.
        if (settings.quality > 0) av_opt_set(video->priv_data, "profile", "high", 0);
        const int opened = avcodec_open2(video, codec, nullptr);
        if (opened < 0) {
            error = "the H.264 encoder refused the settings: " + describeAvError(opened);
            return false;
        }
        videoStream = avformat_new_stream(format, nullptr);
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        // Copied after opening, because the encoder fills in its header data then.
        avcodec_parameters_from_context(videoStream->codecpar, video);

        picture = av_frame_alloc();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = settings.width;
        picture->height = settings.height;
        if (av_frame_get_buffer(picture, 0) < 0) {
            error = "out of memory";
            return false;
        }
        // The converter's matrix and range match the tags above.
        converter = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width, settings.height,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
                                   nullptr);
        if (!converter) {
            error = "no colour converter for this size";
            return false;
        }
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The source is full range (1) and the target limited (0), so in luma black goes from 0 to
        // 16 and white from 255 to 235. The last three values leave brightness, contrast and
        // saturation unchanged; 1 << 16 is 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        return true;
    }

    bool openAudio(std::string& error) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec) {
            error = "this FFmpeg has no AAC encoder";
            return false;
        }
        audio = avcodec_alloc_context3(codec);
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = settings.sampleRate;
        audio->time_base = AVRational{1, settings.sampleRate};
        audio->bit_rate = audioBitRate;
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int opened = avcodec_open2(audio, codec, nullptr);
        if (opened < 0) {
            error = "the AAC encoder refused the settings: " + describeAvError(opened);
            return false;
        }
        audioStream = avformat_new_stream(format, nullptr);
        audioStream->time_base = audio->time_base;
        avcodec_parameters_from_context(audioStream->codecpar, audio);

        sound = av_frame_alloc();
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = settings.sampleRate;
        // The encoder sets its frame size when it opens; the buffer is made for exactly one such
        // frame.
        sound->nb_samples = audio->frame_size;
        av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
        if (av_frame_get_buffer(sound, 0) < 0) {
            error = "out of memory";
            return false;
        }
        return true;
    }
};

VideoFile::VideoFile() = default;

VideoFile::~VideoFile() = default;

bool VideoFile::open(const std::string& path, Container container, const VideoSettings& settings, std::string& error) {
    streams = std::make_unique<Streams>();
    Streams& s = *streams;
    s.settings = settings;
    // The container is named, not guessed from the name: the file may be a temporary one.
    const char* formatName = container == Container::Mp4 ? "mp4" : "matroska";
    if (avformat_alloc_output_context2(&s.format, nullptr, formatName, path.c_str()) < 0 || !s.format) {
        error = std::string("this FFmpeg cannot write ") + formatName;
        streams.reset();
        return false;
    }
    // No version strings or dates: the same capture gives the same bytes.
    s.format->flags |= AVFMT_FLAG_BITEXACT;
    s.packet = av_packet_alloc();
    // The encoders come before the file is opened for writing, so refused settings leave a file
    // already at `path` untouched. These calls also add the streams the header needs.
    if (!s.openVideo(error) || !s.openAudio(error)) {
        streams.reset();
        return false;
    }
    const int opened = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        error = describeAvError(opened);
        streams.reset();
        return false;
    }
    s.ioOpen = true;
    AVDictionary* muxerOptions = nullptr;
    // MP4: the index goes to the front at the end, so players can start before the whole
    // file is there.
    if (container == Container::Mp4) av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    const int header = avformat_write_header(s.format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (header < 0) {
        error = "cannot write " + path + ": " + describeAvError(header);
        streams.reset();
        return false;
    }
    s.headerWritten = true;
    return true;
}

bool VideoFile::addPicture(const uint8_t* bgra, std::string& error) {
    Streams& s = *streams;
    // The encoder may still hold the previous picture; the frame then gets a fresh buffer, so the
    // conversion does not overwrite pixels in use.
    if (av_frame_make_writable(s.picture) < 0) {
        error = "out of memory";
        return false;
    }
    // GL's rows run bottom up: start at the last row and step backwards.
    const int stride = s.settings.width * 4;
    // For 1280x720 the stride is 5120 and the top row starts at byte 719 * 5120 = 3681280.
    const uint8_t* source[1] = {bgra + static_cast<ptrdiff_t>(s.settings.height - 1) * stride};
    const int strides[1] = {-stride};
    sws_scale(s.converter, source, strides, 0, s.settings.height, s.picture->data, s.picture->linesize);
    s.picture->pts = s.pictureCount++;
    return s.send(s.video, s.videoStream, s.picture, error);
}

// Cuts sound of any length into the encoder's frame size and keeps the rest in `sound` for the
// next call. With frames of 1024, 1500 samples send one frame and leave 476; 1000 more take 548 to
// fill the second and leave 452.
bool VideoFile::addSound(const float* left, const float* right, int64_t count, std::string& error) {
    Streams& s = *streams;
    const int frameSize = s.audio->frame_size;
    while (count > 0) {
        const int take = static_cast<int>(std::min<int64_t>(count, frameSize - s.pendingSamples));
        std::memcpy(reinterpret_cast<float*>(s.sound->data[0]) + s.pendingSamples, left, take * sizeof(float));
        std::memcpy(reinterpret_cast<float*>(s.sound->data[1]) + s.pendingSamples, right, take * sizeof(float));
        s.pendingSamples += take;
        left += take;
        right += take;
        count -= take;
        if (s.pendingSamples == frameSize && !s.sendSound(error)) return false;
    }
    return true;
}

// Order matters: the waiting samples go first, then a null frame flushes each encoder, and the
// trailer comes once all packets are written. The first failure skips the remaining steps, but the
// file is closed either way.
bool VideoFile::finish(std::string& error) {
    Streams& s = *streams;
    // The AAC encoder takes a short last frame.
    bool ok = (s.pendingSamples == 0 || s.sendSound(error)) && s.send(s.video, s.videoStream, nullptr, error) &&
              s.send(s.audio, s.audioStream, nullptr, error);
    if (ok) {
        const int trailer = av_write_trailer(s.format);
        if (trailer < 0) {
            error = "cannot finish the file: " + describeAvError(trailer);
            ok = false;
        }
    }
    if (s.ioOpen) {
        const int closed = avio_closep(&s.format->pb);
        s.ioOpen = false;
        // A failed close counts too, since buffered data may be written only then. An earlier
        // error is kept, being the first thing that went wrong.
        if (ok && closed < 0) {
            error = "cannot finish the file: " + describeAvError(closed);
            ok = false;
        }
    }
    streams.reset();
    return ok;
}

void VideoFile::abandon() { streams.reset(); }

// Back to 0 once the file is finished or abandoned, so read it before.
int64_t VideoFile::pictures() const { return streams ? streams->pictureCount : 0; }

}  // namespace capture
