// Carries the precompiled standard headers every library reuses.
