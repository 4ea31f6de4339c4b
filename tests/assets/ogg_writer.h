/*
 * Encodes interleaved float samples into a complete Ogg Vorbis file held in memory. The three
 * header packets are flushed to pages before any audio, then samples pass in chunks through
 * analysis, bitrate management and the Ogg stream, whose finished pages are appended to the
 * output. The last flush writes out whatever page is still partly filled.
 */
#pragma once
// Ogg Vorbis files made in the tests with the reference encoder, so the decoder is checked on
// files written by other code than ours.
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace engine::testing_assets {

// Interleaved float frames to an Ogg Vorbis file image.
inline std::vector<uint8_t> EncodeOgg(const std::vector<float>& pcm, int channels, int rate, float quality = 0.6f) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) std::abort();
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_page og;
  ogg_packet op, header, comments, codebooks;
  auto page = [&] {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &og)) page();
  const size_t frames = pcm.size() / static_cast<size_t>(channels);
  for (size_t at = 0;; at += 1024) {
    // Clamping at to frames keeps the unsigned subtraction from wrapping past the end. For 2500
    // frames n runs 1024, 1024, 452, 0.
    const int n = static_cast<int>(std::min<size_t>(1024, frames - std::min(at, frames)));
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i)
        for (int ch = 0; ch < channels; ++ch) buf[ch][i] = pcm[(at + static_cast<size_t>(i)) * channels + ch];
    }
    // A count of 0 tells the encoder that input has ended; the loop below must still drain its
    // last blocks before the break.
    vorbis_analysis_wrote(&vd, n);
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) page();
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &og)) page();
  // Cleared in reverse order of set-up, with vi last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace engine::testing_assets
