extends Spatial
# One scripted object doing a simple behaviour's per-frame work: move itself along x by
# the frame time (the local position, as the object's parent is the unmoved scene root).

func _process(delta):
	translation.x += delta
