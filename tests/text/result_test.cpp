#include "text/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Fault {
    int code = 0;
    std::string path;
};

text::Result<int, Fault> half(int n) {
    if (n % 2 != 0) return Fault{n, "odd"};
    return n / 2;
}

TEST(Result, HoldsTheValueOrTheErrorWithItsFields) {
    const auto even = half(8);
    ASSERT_TRUE(even.ok());
    EXPECT_TRUE(static_cast<bool>(even));
    EXPECT_EQ(*even, 4);

    const auto odd = half(7);
    ASSERT_FALSE(odd.ok());
    EXPECT_FALSE(static_cast<bool>(odd));
    EXPECT_EQ(odd.error().code, 7);
    EXPECT_EQ(odd.error().path, "odd");
}

TEST(Result, AValueOfTheErrorsTypeIsStillAValue) {
    // Only the constructor picks the side: a string value beside a string-carrying error.
    text::Result<std::string, Fault> named(std::string("base1.qzb"));
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(named->size(), 9u);
}

TEST(Result, MovesAValueThatCannotBeCopied) {
    text::Result<std::unique_ptr<int>, Fault> held(std::make_unique<int>(5));
    ASSERT_TRUE(held.ok());
    std::unique_ptr<int> taken = std::move(held.value());
    EXPECT_EQ(*taken, 5);
}

TEST(Status, SucceedsWithNothingOrFails) {
    const text::Status<Fault> done = text::Nothing{};
    EXPECT_TRUE(done.ok());
    const text::Status<Fault> failed = Fault{2, "x"};
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, 2);
}

}  // namespace
