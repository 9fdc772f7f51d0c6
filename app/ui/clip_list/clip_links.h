// ClipLinks: whether a row's text holds a web link (UrlHelper::hasUrl, the
// rule of clipLink()), for the rows' layouts.
//
// A link anywhere in the text counts, so the answer takes a pass over all of
// its bytes. A text of up to kLookedThroughAtOnce bytes is looked through at
// once. A longer one (a clipboard text can be hundreds of megabytes) would
// hold the event loop for that pass: it is looked through on a worker, and
// until the answer comes the row shows no link; then `found` is called, for
// the rows to be laid out again. The answers of the last few long texts are
// kept, known by where their bytes lie, their size and their hash; they keep
// no text alive.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

#include "app/model/clip.h"

namespace quillet {

class ClipLinks {
 public:
  static constexpr qsizetype kLookedThroughAtOnce = 1 << 20;

  explicit ClipLinks(std::function<void()> found);
  ~ClipLinks();
  ClipLinks(const ClipLinks&) = delete;
  ClipLinks& operator=(const ClipLinks&) = delete;

  // Whether the content of a text clip holds a link, as far as known: false
  // while a long text is still looked through.
  bool hasLink(const Clip& clip);

  // What the lookups on the workers find again when they end (clip_links.cpp).
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quillet
