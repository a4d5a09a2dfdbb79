#include "standalone/core/gis_texts.h"
#include "standalone/core/program_numbers.h"

#include "platform/cp1251.h"
#include "platform/geo_error.h"

#include <gtest/gtest.h>

using namespace standalone;

TEST(GisTexts, Placeholder)
{
    EXPECT_EQ(ClassifyPoke("Cursor"), PokeKind::Cursor);
}
