#include <gtest/gtest.h>
TEST(Mpi, Placeholder) { SUCCEED(); }
