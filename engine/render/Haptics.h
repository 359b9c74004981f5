#pragma once
// The haptics library: plays vibration presets by number. A desktop has no vibrator, so each play
// is logged and recorded; tests read the record. The record keeps the latest kRecordLimit plays
// (a long session must not grow), PlayedCount() counts them all.
#include <string>
#include <vector>

namespace engine {

class Haptics {
 public:
  struct Played {
    int preset = 0;
    int frame = 0;
    float realtime = 0.0f;
  };

  static void Initialize();
  static bool initialized() { return initialized_; }
  static void Play(int preset);
  static constexpr std::size_t kRecordLimit = 256;
  static const std::vector<Played>& played() { return played_; }
  static int PlayedCount() { return playedCount_; }
  // The last preset played, or -1.
  static int LastPreset() { return played_.empty() ? -1 : played_.back().preset; }
  static void ClearRecord() {
    played_.clear();
    playedCount_ = 0;
  }
  static void Reset_();

 private:
  static inline bool initialized_ = false;
  static inline std::vector<Played> played_;
  static inline int playedCount_ = 0;
};

}  // namespace engine
