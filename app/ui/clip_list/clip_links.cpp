#include "app/ui/clip_list/clip_links.h"

#include <QByteArrayView>

#include <algorithm>
#include <deque>
#include <optional>

#include "app/util/url_helper.h"
#include "core/awaitables.h"

namespace quillet {

namespace {

// Long texts whose answers are kept: those of the rows in view, as a rule.
constexpr std::size_t kKeptAnswers = 32;

// Which text an answer is of. A text that lies where a freed one lay, with
// its size, is told apart by its hash.
struct TextKey {
  const char* data = nullptr;
  qsizetype size = 0;
  std::optional<QString> hash;

  static TextKey of(const Clip& clip, QByteArrayView content) {
    return {content.data(), content.size(), clip.contentHash()};
  }
  bool operator==(const TextKey&) const = default;
};

}  // namespace

struct ClipLinks::State {
  struct Answer {
    TextKey key;
    std::optional<bool> hasLink;  // none while it is looked through
  };
  std::function<void()> found;
  std::deque<Answer> answers;  // the newest last
};

namespace {

// Looks through the clip's content on a worker, which holds the clip (and so
// its text) until it is done and lets go of it there.
Task<void> lookThrough(std::weak_ptr<ClipLinks::State> weak, Clip clip, TextKey key) {
  bool hasLink = false;
  try {
    hasLink = co_await runInBackground([clip = std::move(clip)] {
      return UrlHelper::hasUrl(clip.contentUtf8().value_or(QByteArrayView()));
    });
  } catch (const std::exception&) {
    // Not enough memory to decode around a link's start: shown as no link.
  }
  const std::shared_ptr<ClipLinks::State> state = weak.lock();
  if (!state) co_return;
  const auto answer = std::find_if(state->answers.begin(), state->answers.end(),
                                   [&](const auto& answer) { return answer.key == key; });
  if (answer == state->answers.end()) co_return;
  answer->hasLink = hasLink;
  if (hasLink && state->found) state->found();
}

}  // namespace

ClipLinks::ClipLinks(std::function<void()> found) : state_(std::make_shared<State>()) {
  state_->found = std::move(found);
}

ClipLinks::~ClipLinks() = default;

bool ClipLinks::hasLink(const Clip& clip) {
  const QByteArrayView content = clip.contentUtf8().value_or(QByteArrayView());
  if (content.size() <= kLookedThroughAtOnce) return UrlHelper::hasUrl(content);
  TextKey key = TextKey::of(clip, content);
  auto& answers = state_->answers;
  const auto known = std::find_if(answers.begin(), answers.end(),
                                  [&](const auto& answer) { return answer.key == key; });
  if (known != answers.end()) return known->hasLink.value_or(false);
  if (answers.size() == kKeptAnswers) answers.pop_front();
  answers.push_back({key, std::nullopt});
  detach(lookThrough(state_, clip, std::move(key)));
  return false;
}

}  // namespace quillet
