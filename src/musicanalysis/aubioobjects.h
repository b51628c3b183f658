#pragma once
// aubio's objects held by owners that free them, and aubio's messages kept off the
// terminal: this folder's readings report their failures in their results instead. Used
// only by the readings that run aubio. GL-free.

#include <aubio/aubio.h>

#include <memory>
#include <string>

namespace musicanalysis::aubio {

struct FvecDelete {
    void operator()(fvec_t* v) const { del_fvec(v); }
};
struct CvecDelete {
    void operator()(cvec_t* v) const { del_cvec(v); }
};
struct FftDelete {
    void operator()(aubio_fft_t* f) const { del_aubio_fft(f); }
};
struct OnsetDelete {
    void operator()(aubio_onset_t* o) const { del_aubio_onset(o); }
};
struct TempoDelete {
    void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
};
using Fvec = std::unique_ptr<fvec_t, FvecDelete>;
using Cvec = std::unique_ptr<cvec_t, CvecDelete>;
using Fft = std::unique_ptr<aubio_fft_t, FftDelete>;
using Onset = std::unique_ptr<aubio_onset_t, OnsetDelete>;
using Tempo = std::unique_ptr<aubio_tempo_t, TempoDelete>;

// While it lives, what aubio would print on this thread is collected here instead (aubio
// writes its errors to the terminal by default, and says why it refused to make an object
// only that way).
class MessageCollector {
public:
    MessageCollector();
    ~MessageCollector();
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;

    // aubio's messages so far, one line each; "no message" when it gave none.
    std::string text() const;

private:
    std::string collected;
    MessageCollector* outer;
};

}  // namespace musicanalysis::aubio
