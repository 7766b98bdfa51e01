;; braxo's Emacs helper, on the load path: M-x braxo-format-buffer, M-x braxo-format-on-save-mode.
(autoload 'braxo-format-buffer "braxo" "Format the current buffer with braxo." t)
(autoload 'braxo-format-on-save-mode "braxo" "Format the buffer with braxo each time it is saved." t)
