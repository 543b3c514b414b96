/*
 * Holds the two send effects, both of which overwrite their buffer with the effect alone so the
 * caller mixes it back at its own level, and the decibel conversion.
 */
#include "synth_dsp.h"

namespace assetc::synth {

void applyReverb(std::vector<double>& wet, double size) {
    static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int passes[4] = {556, 441, 341, 225};
    // Feedback runs from 0.70 to 0.98 as size goes from 0 to 1; it must stay below 1 for the tail
    // to die away.
    const double feedback = 0.70 + 0.28 * size, damp = 0.35;
    std::vector<std::vector<double>> cb(8), ab(4);
    std::vector<size_t> ci(8, 0), ai(4, 0);
    std::vector<double> store(8, 0);
    for (int k = 0; k < 8; ++k) cb[size_t(k)].assign(size_t(combs[k]), 0);
    for (int k = 0; k < 4; ++k) ab[size_t(k)].assign(size_t(passes[k]), 0);
    for (double& sample : wet) {
        const double x = sample * 0.015;
        double y = 0;
        for (size_t k = 0; k < 8; ++k) {
            double& slot = cb[k][ci[k]];
            const double o = slot;
            store[k] = o * (1 - damp) + store[k] * damp;
            slot = x + store[k] * feedback;
            ci[k] = (ci[k] + 1) % cb[k].size();
            y += o;
        }
        for (size_t k = 0; k < 4; ++k) {
            double& slot = ab[k][ai[k]];
            const double o = slot;
            slot = y + o * 0.5;
            y = o - y;
            ai[k] = (ai[k] + 1) % ab[k].size();
        }
        sample = y;
    }
}

void applyEcho(std::vector<double>& wet, double delaySeconds, double feedback) {
    const size_t d = std::max<size_t>(1, size_t(delaySeconds * kRate));
    std::vector<double> line(d, 0);
    size_t idx = 0;
    double lp = 0;
    for (double& sample : wet) {
        const double delayed = line[idx];
        lp += (delayed - lp) * 0.35;  // each repeat a little darker
        // Only what is fed back passes the low-pass, so the first repeat comes out at full level
        // and undarkened, and later ones lose level and treble. The first d output samples are
        // silent.
        line[idx] = sample + lp * feedback;
        idx = (idx + 1) % d;
        sample = delayed;
    }
}

double toDb(double v) { return v > 0 ? 20 * std::log10(v) : -120.0; }

}  // namespace assetc::synth
