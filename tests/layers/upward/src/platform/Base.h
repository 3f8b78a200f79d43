/*
 * Gives the fixture's other headers an empty type to include.
 */
#pragma once
struct Base {};
