// The fuzzy matcher's options, as start-up gives them: matching ignores
// letter case and is not limited to whole words.
#pragma once

namespace fb::app {

struct FuzzyMatcherOptions {
    bool ignore_case = true;
    bool whole_words_only = false;
};

}  // namespace fb::app
