#include "shell/core/registry.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(LabeledRegistry, LabelsAreUniqueAndRemovalChecksTheEntry) {
    LabeledRegistry<int> registry;
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    EXPECT_TRUE(registry.insert("main", first));
    EXPECT_FALSE(registry.insert("main", second));
    EXPECT_EQ(registry.find("main"), first);

    // Once the label names another entry, the old one's removal leaves it be.
    std::shared_ptr<int> removed;
    EXPECT_EQ(registry.remove("main", &removed), 0u);
    EXPECT_EQ(removed, first);
    EXPECT_TRUE(registry.insert("main", second));
    EXPECT_FALSE(registry.remove_entry("main", first.get()));
    EXPECT_EQ(registry.find("main"), second);
    EXPECT_TRUE(registry.remove_entry("main", second.get()));
    EXPECT_FALSE(registry.contains("main"));
}

TEST(ResourceTable, ClearReleasesEverything) {
    ResourceTable table;
    auto resource = std::make_shared<int>(7);
    auto id = table.add(resource);
    EXPECT_EQ(table.get(id), resource);
    EXPECT_NE(table.add(resource), id);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(resource.use_count(), 1);
    EXPECT_FALSE(table.get(id));
}
