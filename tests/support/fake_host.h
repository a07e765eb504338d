// A decoder host with a fixed clock and editable relay names, recording every
// line it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/decoder_host.h"
#include "decoder/report_decoder.h"

struct FakeHost : decoder::DecoderHost {
  std::vector<std::string> lines;
  std::vector<std::string> trace;
  i18n::Language language = i18n::lgLatvian;
  std::array<std::string, i18n::kInputCount> names;
  std::string date = "21.01.2010";
  std::string time = "14:05:09";

  FakeHost() {
    for (int i = 0; i < i18n::kInputCount; ++i) {
      names[i] = std::string(i18n::DefaultRelayName[i]);
    }
  }

  void AppendLogLine(std::string_view line) override {
    lines.emplace_back(line);
  }
  i18n::Language CurrentLanguage() const override { return language; }
  std::string RelayName(int input) const override {
    return names.at(input - 1);
  }
  std::string DateText() const override { return date; }
  std::string TimeText() const override { return time; }
};

// The lines a fresh decoder writes for `chunks`, each taken as one report,
// with the window's defaults and the tests' clock.
inline std::vector<std::string> Decoded(
    const std::vector<std::vector<std::uint8_t>>& chunks) {
  FakeHost host;
  decoder::ReportDecoder decoder(host);
  for (const auto& c : chunks) decoder.ReceiveData(c.data(), c.size());
  return host.lines;
}
