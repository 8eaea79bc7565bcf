;;; vork-eglot.el --- vork-lsp through eglot  -*- lexical-binding: t; -*-
;; Load from init.el: (load "/path/to/vork-eglot.el")
;; eglot is part of Emacs 29 (M-x package-install RET eglot for earlier versions).

(require 'asm-mode)

(define-derived-mode vork-asm-mode asm-mode "vork-asm"
  "Motorola 8-bit assembly for the vork assemblers."
  (setq-local comment-start "* ")
  (setq-local tab-width 8))

(add-to-list 'auto-mode-alist
             '("\\.\\(asm\\|a09\\|s09\\|a68\\|s68\\|a01\\|a11\\|s11\\|hc11\\)\\'" . vork-asm-mode))

(with-eval-after-load 'eglot
  ;; --cpu picks the CPU when neither vork.json nor the file says; drop it to take the default.
  (add-to-list 'eglot-server-programs '(vork-asm-mode . ("vork-lsp" "--cpu" "6809"))))

(add-hook 'vork-asm-mode-hook #'eglot-ensure)

;; The command-line form of the messages, for M-x compile with --diagnostics=gnu.
(with-eval-after-load 'compile
  (add-to-list 'compilation-error-regexp-alist 'gnu))

(provide 'vork-eglot)
;;; vork-eglot.el ends here
