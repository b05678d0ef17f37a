// Randomized runs of mixed adds, deletes, finds, searches and walks on one
// key, compared step by step with an in-memory model, with the page stack at
// its small size of 8 frames (every page fetched again and again into reused
// frames) and at 1024 (more frames than the tree has pages, all of them in
// the lookup table at once). The checker runs every few hundred operations
// and at the end, then the database is closed, reopened and compared whole.
// Each run prints its seed; DOVETAL_SEED replays one.
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "key_tree_fixture.h"
#include "support/random_seed.h"

namespace isam_test {
namespace {

using namespace isam;

constexpr int kOperations = 24000;
constexpr int kCheckEvery = 400;

// The entries in key order, equal keys by reference.
struct Model {
  bool duplicates;
  std::multimap<std::string, int32_t> entries;
  // The current position: the entry the next step must follow, or none (the
  // next step returns the first entry).
  std::optional<std::pair<std::string, int32_t>> position;

  using Iterator = std::multimap<std::string, int32_t>::iterator;

  Iterator FindExact(const std::string& key, int32_t reference) {
    auto [first, last] = entries.equal_range(key);
    if (!duplicates) return first == last ? entries.end() : first;
    for (auto it = first; it != last; ++it)
      if (it->second == reference) return it;
    return entries.end();
  }
  void Insert(const std::string& key, int32_t reference) {
    auto [first, last] = entries.equal_range(key);
    while (first != last && first->second < reference) ++first;
    entries.emplace_hint(first, key, reference);
  }
  // The first entry after (key, reference) in entry order.
  Iterator After(const std::string& key, int32_t reference) {
    auto it = entries.upper_bound(key);
    if (!duplicates) return it;
    auto [first, last] = entries.equal_range(key);
    for (auto candidate = first; candidate != last; ++candidate)
      if (candidate->second > reference) return candidate;
    return it;
  }
  Iterator Next() { return position ? After(position->first, position->second) : entries.begin(); }
};

class KeyModelTest : public KeyTreeTest, public ::testing::WithParamInterface<std::tuple<bool, uint16_t>> {
 protected:
  std::string RandomKey(size_t longest) {
    static const char alphabet[] = {'A', 'B', 'C', '\x82'};
    size_t length = 1 + random() % longest;
    std::string key;
    for (size_t i = 0; i < length; ++i) key += alphabet[random() % 4];
    return key;
  }
  uint32_t Below(uint32_t bound) { return random() % bound; }

  void CheckSound(int operation) {
    std::vector<std::string> findings = CheckDatabase(*file);
    for (const std::string& finding : findings) ADD_FAILURE() << "after operation " << operation << ": " << finding;
    ASSERT_TRUE(findings.empty());
  }

  // A step that lands on `expected`, or past the last entry with `codeAtEnd`:
  // the engine's key and reference are the model's, and the model moves there.
  void ExpectLanding(Model& model, Model::Iterator expected, int16_t codeAtEnd, const std::string& key,
                     int32_t reference) {
    if (expected == model.entries.end()) {
      ASSERT_EQ(IsamStatus.code, codeAtEnd);
      model.position.reset();
      return;
    }
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    ASSERT_EQ(key, expected->first);
    ASSERT_EQ(reference, expected->second);
    model.position = *expected;
  }

  void StepNext(Model& model) {
    auto expected = model.Next();
    int32_t reference = model.position ? model.position->second : 0;
    std::string key = model.position ? model.position->first : "";
    IndexNext(file, 1, reference, key);
    ExpectLanding(model, expected, kNoNextKey, key, reference);
  }

  void StepFind(Model& model, const std::string& key) {
    auto expected = model.entries.lower_bound(key);
    int32_t reference = -5;
    IndexFind(file, 1, reference, key);
    if (expected != model.entries.end() && expected->first == key) {
      ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
      ASSERT_EQ(reference, expected->second);
      model.position = *expected;
      return;
    }
    ASSERT_EQ(IsamStatus.code, kKeyNotFound);
    if (model.duplicates) {
      // The position moved on to the next greater entry.
      if (expected == model.entries.end())
        model.position.reset();
      else
        model.position = *expected;
    } else {
      // The position is the greatest entry before the key.
      if (expected == model.entries.begin())
        model.position.reset();
      else
        model.position = {key, 0};
    }
  }

  void StepSearch(Model& model, const std::string& argument) {
    auto expected = model.entries.lower_bound(argument);
    int32_t reference = 0;
    std::string key = argument;
    IndexSearch(file, 1, reference, key);
    ExpectLanding(model, expected, kNoKeyAtOrAfter, key, reference);
  }

  void StepAdd(Model& model, const std::string& key, int32_t reference) {
    IndexAdd(file, 1, reference, key);
    if (key.size() > 8) {
      ASSERT_EQ(IsamStatus.code, kKeyTooLong);
    } else if (model.FindExact(key, reference) != model.entries.end()) {
      ASSERT_EQ(IsamStatus.code, kDuplicateKey);
    } else {
      ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
      model.Insert(key, reference);
    }
  }

  void StepDelete(Model& model, const std::string& key, int32_t reference) {
    IndexDelete(file, 1, reference, key);
    auto it = model.FindExact(key, reference);
    if (it == model.entries.end()) {
      ASSERT_EQ(IsamStatus.code, kEntryNotFound);
      return;
    }
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    model.entries.erase(it);
  }

  // An existing entry most of the time, so deletions find something.
  std::pair<std::string, int32_t> PickEntry(Model& model, size_t longest) {
    std::string key = RandomKey(longest);
    auto it = model.entries.lower_bound(key);
    if (it == model.entries.end() || Below(10) < 2) return {key, static_cast<int32_t>(1 + Below(200))};
    return *it;
  }

  std::mt19937 random;
};

TEST_P(KeyModelTest, MixedOperationsMatchTheModel) {
  auto [duplicates, frames] = GetParam();
  if (frames != kMinFrames) {
    IsamExit();
    engineSettings.pageFrameLimit = frames;
    IsamInit(0, 0, 0);
    ASSERT_EQ(frameCount, frames);
  }
  const auto seed = static_cast<uint32_t>(support::SeedFromEnvironment(
      "DOVETAL_SEED", std::string("key model test (") + (duplicates ? "duplicates" : "unique") + ")"));
  SCOPED_TRACE("seed " + std::to_string(seed));
  random.seed(seed);

  CreateAndOpen({KeySpec{8, static_cast<uint8_t>(duplicates ? 1 : 0)}});
  Model model{duplicates, {}, std::nullopt};
  // Unique keys spread over many strings; duplicates crowd on few keys.
  size_t longest = duplicates ? 3 : 8;
  for (int operation = 1; operation <= kOperations; ++operation) {
    bool growing = operation * 5 / kOperations != 2;  // grow, shrink, grow again
    uint32_t roll = Below(100);
    uint32_t adds = growing ? 70 : 15;
    if (roll < adds) {
      ASSERT_NO_FATAL_FAILURE(StepAdd(model, RandomKey(Below(50) == 0 ? 9 : longest), 1 + Below(200)));
    } else if (roll < 80) {
      auto [key, reference] = PickEntry(model, longest);
      ASSERT_NO_FATAL_FAILURE(StepDelete(model, key, reference));
    } else if (roll < 88) {
      ASSERT_NO_FATAL_FAILURE(StepFind(model, RandomKey(longest)));
    } else if (roll < 92) {
      ASSERT_NO_FATAL_FAILURE(StepSearch(model, RandomKey(longest)));
    } else {
      for (uint32_t step = Below(20); step > 0; --step) {
        ASSERT_NO_FATAL_FAILURE(StepNext(model));
      }
    }
    if (operation % kCheckEvery == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckSound(operation));
    }
  }
  ASSERT_NO_FATAL_FAILURE(CheckSound(kOperations));
  EXPECT_EQ(Key().entryCount, static_cast<int32_t>(model.entries.size()));

  Reopen();
  ASSERT_NO_FATAL_FAILURE(CheckSound(kOperations));
  model.position.reset();
  IndexClear(file, 1);
  for (size_t i = 0; i <= model.entries.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(StepNext(model));
  }
}

INSTANTIATE_TEST_SUITE_P(KeyKinds, KeyModelTest,
                         ::testing::Combine(::testing::Values(false, true),
                                            ::testing::Values(uint16_t{8}, uint16_t{1024})),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Duplicates" : "Unique") +
                                  std::to_string(std::get<1>(info.param)) + "Frames";
                         });

}  // namespace
}  // namespace isam_test
