// Placeholder for areas whose code comes later.
