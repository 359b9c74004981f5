#pragma once
// The flying score sprites: a cleared set flies to the goal bar as a row of small books of its
// colour. Registers the "<Colour>Sprite" templates the score flight pools, replacing plain ones.
namespace content {

inline constexpr const char* kBookSprite = "book";  // an image sprite the front-end draws as a book spine
void RegisterBookScoreSprites();

}  // namespace content
