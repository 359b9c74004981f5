/*
 * Shows the prefs store's pending notice on a label for a while, or destroys its object at once
 * when the notice or the label is missing.
 */
#include "shell/SaveNotice.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/Prefs.h"

void SaveNotice::Start() {
  const std::string notice = engine::PlayerPrefs::Notice_();
  if (notice.empty() || !noticeText) {
    engine::Destroy(gameObject());
    return;
  }
  // The local string is a copy, so the label and log still have the text after the dismissal.
  engine::PlayerPrefs::DismissNotice_();
  noticeText->text = notice;
  engine::Debug::Log("Save notice shown: " + notice);
  StartCoroutine(HideLater());
}

engine::Routine SaveNotice::HideLater() {
  co_await engine::WaitForSecondsRealtime(showSeconds);
  engine::Destroy(gameObject());
}
