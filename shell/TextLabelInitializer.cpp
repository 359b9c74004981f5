/*
 * Rewrites a level label whenever it is enabled; with isSuccess set, a stored level of 8 shows
 * "LEVEL 7".
 */
#include "shell/TextLabelInitializer.h"

#include <string>

#include "shell/PlayerPrefKeys.h"

void TextLabelInitializer::OnEnable() {
  if (!text) text = GetComponent<engine::ui::Text>();
  if (!text) return;
  const int level = PlayerPrefKeys::CurrentLevel() - (isSuccess ? 1 : 0);
  text->text = "LEVEL " + std::to_string(level);
}
