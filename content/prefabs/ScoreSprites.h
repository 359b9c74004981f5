#pragma once
// The flying score sprites: a cleared set flies to the goal bar as a row of small books of its
// colour. Registers the "<Colour>Sprite" templates the score flight pools, replacing plain ones.
// In the colour-blind setting the books take that palette and carry the colour's symbol on a
// round label, as the books on the board do.
#include <vector>

#include "board/NodeItemType.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace content {

inline constexpr const char* kBookSprite = "book";  // an image sprite the front-end draws as a book spine
inline constexpr const char* kScoreSymbolName = "Symbol";  // the sprite's round label with the symbol
void RegisterBookScoreSprites();

// Keeps one score sprite in the palette in use: its books' colour and, in the colour-blind one, the
// symbol label shown. Pooled sprites live across a change of the setting, so it looks each frame.
class ScoreSpritePalette : public engine::Component {
 public:
  Main::Scripts::Sort::NodeItemType type = Main::Scripts::Sort::NodeItemType::None;
  std::vector<engine::Ref<engine::ui::Image>> books;
  engine::Ref<engine::GameObject> symbol;

  void OnEnable() override { Apply(); }
  void LateUpdate() override;
  void Apply();

 private:
  bool _colorBlind = false;
};

}  // namespace content
