// Shared fixture of the render model tests: a fresh world and a scratch asset folder
// (built in code per test) set as the built-in asset folder.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw::test {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a file below the scratch asset folder, creating folders.
    void Write(const std::string& rel, const std::string& bytes) const;

    std::filesystem::path root_;
};

// Expects two vectors to be equal within eps, with a readable message.
::testing::AssertionResult Near(glm::vec3 a, glm::vec3 b, float eps = 1e-3f);

}  // namespace tw::test
