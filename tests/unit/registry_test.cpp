/*
 * Checks two lookup containers: a registry that maps a text label to one shared entry, and a table
 * that hands out numeric ids for shared objects of any kind. The registry test drives insert,
 * find, remove and remove_entry in turn to show that a label holds one entry at a time and that
 * removal by entry compares pointers. The table tests show that get is typed by kind, that close
 * and clear end an id, and that clear drops the table's own references.
 */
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
    // The test expects 0u from remove and expects the taken entry to come back through the out
    // pointer.
    EXPECT_EQ(registry.remove("main", &removed), 0u);
    EXPECT_EQ(removed, first);
    EXPECT_TRUE(registry.insert("main", second));
    // remove_entry compares the stored pointer with first.get(), so the holder of the older entry
    // cannot drop the newer one that now uses the label.
    EXPECT_FALSE(registry.remove_entry("main", first.get()));
    EXPECT_EQ(registry.find("main"), second);
    EXPECT_TRUE(registry.remove_entry("main", second.get()));
    EXPECT_FALSE(registry.contains("main"));
}

namespace {
struct Picture : Resource {
    int value = 0;
    explicit Picture(int v) : value(v) {}
};
struct Menu : Resource {};
} // namespace

TEST(ResourceTable, IdsFindTheirObjectOfTheirKindOnly) {
    ResourceTable table;
    auto first = table.add(std::make_shared<Picture>(1));
    auto second = table.add(std::make_shared<Menu>());
    EXPECT_NE(first, second);
    EXPECT_EQ((*table.get<Picture>(first))->value, 1);
    EXPECT_TRUE(table.get<Menu>(second).ok());

    // Another kind of object, an unknown id and a closed id are all invalid.
    EXPECT_EQ(table.get<Menu>(first).error().message,
              "The resource id " + std::to_string(first) + " is invalid.");
    EXPECT_EQ(table.get<Picture>(999).error().message, "The resource id 999 is invalid.");
    EXPECT_TRUE(table.close(first).ok());
    EXPECT_FALSE(table.get<Picture>(first).ok());
    EXPECT_EQ(table.close(first).error().message,
              "The resource id " + std::to_string(first) + " is invalid.");
    // Ids are not handed out again.
    EXPECT_NE(table.add(std::make_shared<Picture>(2)), first);
}

TEST(ResourceTable, ClearReleasesEverything) {
    ResourceTable table;
    auto resource = std::make_shared<Picture>(7);
    auto id = table.add(resource);
    EXPECT_EQ(*table.get<Picture>(id), resource);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    // A use count of 1 means only the local pointer still owns the object, so clear released the
    // table's reference rather than only hiding the id.
    EXPECT_EQ(resource.use_count(), 1);
    EXPECT_FALSE(table.get<Picture>(id).ok());
}
