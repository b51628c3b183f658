#include "capture/soundtrack.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "capture/averror.h"

namespace capture {

namespace {

// The rate of the sound for the AAC encoder: the file's own when the encoder takes it.
int encoderRate(int fileRate) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (aac && aac->supported_samplerates) {
        for (const int* rate = aac->supported_samplerates; *rate != 0; ++rate) {
            if (*rate == fileRate) return fileRate;
        }
    }
    return 48000;
}

// Releases what reading the file allocated, however it ends.
struct Reader {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Reader() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

// Converts `samples` input samples (nullptr input drains the resampler) and appends them.
bool convert(Reader& r, const uint8_t** input, int samples, Soundtrack& sound, std::string& error) {
    const int room = swr_get_out_samples(r.resampler, samples);
    if (room <= 0) return true;
    const size_t at = sound.left.size();
    sound.left.resize(at + room);
    sound.right.resize(at + room);
    uint8_t* output[2] = {reinterpret_cast<uint8_t*>(sound.left.data() + at),
                          reinterpret_cast<uint8_t*>(sound.right.data() + at)};
    const int converted = swr_convert(r.resampler, output, room, input, samples);
    if (converted < 0) {
        error = "cannot convert the sound: " + describeAvError(converted);
        return false;
    }
    sound.left.resize(at + converted);
    sound.right.resize(at + converted);
    return true;
}

bool decodeReady(Reader& r, Soundtrack& sound, std::string& error) {
    for (;;) {
        const int received = avcodec_receive_frame(r.decoder, r.frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (received < 0) {
            error = "cannot decode it: " + describeAvError(received);
            return false;
        }
        const bool ok =
            convert(r, const_cast<const uint8_t**>(r.frame->extended_data), r.frame->nb_samples, sound, error);
        av_frame_unref(r.frame);
        if (!ok) return false;
    }
}

}  // namespace

bool readSoundtrack(const std::string& path, Soundtrack& sound, std::string& error) {
    Reader r;
    int code = avformat_open_input(&r.format, path.c_str(), nullptr, nullptr);
    if (code < 0) {
        error = "cannot open " + path + ": " + describeAvError(code);
        return false;
    }
    if ((code = avformat_find_stream_info(r.format, nullptr)) < 0) {
        error = "cannot read " + path + ": " + describeAvError(code);
        return false;
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(r.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        error = path + " holds no sound";
        return false;
    }
    r.decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(r.decoder, r.format->streams[index]->codecpar);
    if ((code = avcodec_open2(r.decoder, codec, nullptr)) < 0) {
        error = "cannot decode " + path + ": " + describeAvError(code);
        return false;
    }
    if (r.decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&r.decoder->ch_layout, r.decoder->ch_layout.nb_channels);
    }

    sound.rate = encoderRate(r.decoder->sample_rate);
    sound.left.clear();
    sound.right.clear();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if ((code = swr_alloc_set_opts2(&r.resampler, &stereo, AV_SAMPLE_FMT_FLTP, sound.rate, &r.decoder->ch_layout,
                                    r.decoder->sample_fmt, r.decoder->sample_rate, 0, nullptr)) < 0 ||
        (code = swr_init(r.resampler)) < 0) {
        error = "cannot convert the sound of " + path + ": " + describeAvError(code);
        return false;
    }

    while ((code = av_read_frame(r.format, r.packet)) >= 0) {
        if (r.packet->stream_index == index) code = avcodec_send_packet(r.decoder, r.packet);
        av_packet_unref(r.packet);
        if (code < 0) {
            error = "cannot decode " + path + ": " + describeAvError(code);
            return false;
        }
        if (!decodeReady(r, sound, error)) {
            error = path + ": " + error;
            return false;
        }
    }
    if (code != AVERROR_EOF) {
        error = "cannot read " + path + ": " + describeAvError(code);
        return false;
    }
    avcodec_send_packet(r.decoder, nullptr);
    if (!decodeReady(r, sound, error) || !convert(r, nullptr, 0, sound, error)) {
        error = path + ": " + error;
        return false;
    }
    if (sound.left.empty()) {
        error = path + " holds no sound";
        return false;
    }
    return true;
}

}  // namespace capture
