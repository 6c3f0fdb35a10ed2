#include "PrintChoices.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace print;

TEST(PrintChoices, placeholder) {}
