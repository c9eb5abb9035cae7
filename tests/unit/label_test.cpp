/*
 * Checks is_valid_label: letters and digits of any script, "-", "/", ":" and "_" pass, as does the
 * empty label; any other character or malformed UTF-8 fails.
 */
#include "shell/core/label.h"

#include <gtest/gtest.h>

using veyra::is_valid_label;

TEST(Label, AcceptsAlphanumericsAndTheFourMarks) {
    for (const char* label :
         {"main", "a-b", "a/b", "a:b", "a_b", "Main2", "", "fenêtre", "窗口", "١٢"})
        EXPECT_TRUE(is_valid_label(label)) << label;
}

TEST(Label, RejectsEverythingElse) {
    for (const char* label : {"a b", "a.b", "a\tb", "a#b", "a\xff", "a\xc3", "é!", "a\xe2\x80\x94"})
        EXPECT_FALSE(is_valid_label(label)) << label;
}
